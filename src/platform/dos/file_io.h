// The one door through which the program reaches files and devices.
//
// Every open, read, write, sync, rename, remove and truncate of the tables, the
// indexes and the report channel goes through the FileOps below, so a test can
// replace any of them to make a chosen call fail with a chosen errno. A failing
// call is translated here into what DOS would have reported: the last DOS error
// code, or, for a device fault, a pending critical error (see critical_error.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The system calls themselves; tests swap in their own.
struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
  ssize_t (*write)(int fd, const void* buf, size_t count);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*ftruncate)(int fd, off_t length);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* st);
};

// The operations in force, and the system's own.
FileOps& file_ops();
const FileOps& system_file_ops();
void set_file_ops(const FileOps& ops);
void reset_file_ops();

// Where a DOS file name lands on this machine. `drive` is 0 for A, 2 for C;
// `ready` is false when the drive has no entry in dosdevices/ (a drive that is
// not ready). A plain name (no drive letter) is in the current directory, which
// is the program directory on drive C.
struct DosPath {
  std::string host;
  int drive = 2;
  bool ready = true;
};
DosPath dos_resolve(const std::string& dos_name);

// Host path of an existing file whose name matches `host` case-insensitively in
// the same folder; `host` itself when it exists or nothing matches. Files copied
// from DOS media often arrive in lower case.
std::string dos_find_case(const std::string& host);

// Opens a DOS file name (drive letter optional) with open(2) flags. Returns a
// descriptor, or -1 after recording the DOS error (or critical error).
int file_open(const std::string& dos_name, int flags, mode_t mode = 0644);
// Opens a host path as it stands (devices, report files, scratch files beside a table).
int file_open_host(const std::string& host, int flags, mode_t mode = 0644);

// Whole transfers: they loop over short counts and EINTR; false after recording
// the error. A read that meets the end of the file early reports `*got` < count.
// A write reports in `*put` how many bytes got out, all of them or those before
// the failure: a retry sends only the rest, never a part twice.
bool file_pread(int fd, void* buf, size_t count, off_t offset, size_t* got = nullptr);
bool file_pwrite(int fd, const void* buf, size_t count, off_t offset, size_t* put = nullptr);
bool file_write(int fd, const void* buf, size_t count, size_t* put = nullptr);
bool file_sync(int fd);
bool file_truncate(int fd, off_t length);
bool file_rename(const std::string& from_host, const std::string& to_host);
bool file_remove(const std::string& host);
bool file_size(int fd, off_t* size);
void file_close(int fd);
// Syncs the folder that holds `host`, so a rename inside it survives a crash.
bool file_sync_dir(const std::string& host);

// The DOS error code for an errno of a call that was not a device fault.
int dos_error_from_errno(int err);
