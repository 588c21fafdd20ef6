#include "platform/dos/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <unordered_map>

#include "platform/dos/critical_error.h"
#include "platform/dos/cups_printer.h"

namespace {

int sys_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileOps kSystemOps = {
    sys_open, ::pread, ::pwrite, ::write, ::fsync, ::rename, ::unlink, ::ftruncate, ::close, ::fstat,
};

FileOps g_ops = kSystemOps;

// What DOS knew of an open handle: the drive it is on, or that it is a device.
struct HandleInfo {
  int drive = 2;
  bool character_device = false;
};
std::unordered_map<int, HandleInfo> g_handles;

HandleInfo handle_info(int fd) {
  auto it = g_handles.find(fd);
  return it == g_handles.end() ? HandleInfo{} : it->second;
}

// A disk's device word carries its drive number in the low byte, so that
// drives Q to Z keep their own letters.
uint16_t device_word(const HandleInfo& h) {
  return h.character_device ? kCharacterDevice : static_cast<uint16_t>(h.drive & kDriveNumberMask);
}

// Turns a failed call's errno into what DOS would have reported for it.
void record_failure(int err, const HandleInfo& h, bool writing) {
  switch (err) {
    case EROFS: raise_critical_error(device_word(h), kCritWriteProtect); return;
    case ENOMEDIUM: raise_critical_error(device_word(h), kCritNotReady); return;
    case EIO: raise_critical_error(device_word(h), writing ? kCritWriteFault : kCritReadFault); return;
    case ENOSPC:
    case EFBIG:   // past the run's file-size limit: as full as the disk can be for it
    case EDQUOT:  // past the user's quota
      raise_critical_error(device_word(h), h.character_device ? kCritOutOfPaper : kCritWriteFault);
      return;
    case EPIPE:
      // A pipe or spooler whose reader went away is a printer that stopped taking output.
      raise_critical_error(device_word(h), kCritWriteFault);
      return;
    default: set_last_dos_error(static_cast<uint16_t>(dos_error_from_errno(err)));
  }
}

bool exists(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0;
}

bool is_directory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folder_of(const std::string& host) {
  auto slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

// The drive a host path lies on: dosdevices/x:/... is drive X, anything else
// the program directory's drive C. Files reached by host path (a table's
// scratch file, a rename, a removal) are then reported on their own drive.
HandleInfo info_for_host(const std::string& host) {
  HandleInfo info;
  static const std::string kDevices = "dosdevices/";
  if (host.compare(0, kDevices.size(), kDevices) == 0 && host.size() >= kDevices.size() + 2 &&
      host[kDevices.size() + 1] == ':') {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(host[kDevices.size()])));
    if (letter >= 'a' && letter <= 'z') info.drive = letter - 'a';
  }
  return info;
}

int open_with_info(const std::string& host, int flags, mode_t mode, HandleInfo info) {
  bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
  // A named pipe left where a file is looked for (a table, a totals file)
  // would hold the program in open() until another program opened its far
  // end: a file opened for reading is opened without that wait, then read
  // as usual (a pipe then reads as empty or refuses to be read at a place,
  // which the caller reports). Opened for writing alone, a pipe is a printer
  // port, and waiting for the printer is what a port does.
  const bool without_wait = (flags & O_ACCMODE) != O_WRONLY && (flags & O_NONBLOCK) == 0;
  int fd = g_ops.open(host.c_str(), flags | O_CLOEXEC | (without_wait ? O_NONBLOCK : 0), mode);
  if (fd < 0) {
    int err = errno;
    record_failure(err, info, writing);
    errno = err;
    return -1;
  }
  if (without_wait) {
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  struct stat st;
  if (g_ops.fstat(fd, &st) == 0) info.character_device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
  g_handles[fd] = info;
  return fd;
}

}  // namespace

FileOps& file_ops() { return g_ops; }
const FileOps& system_file_ops() { return kSystemOps; }
void set_file_ops(const FileOps& ops) { g_ops = ops; }
void reset_file_ops() { g_ops = kSystemOps; }

int dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EBUSY: return 32;
    case EAGAIN: return 33;
    case EEXIST: return 80;
    case EINVAL: return 87;
    default: return 31;
  }
}

DosPath dos_resolve(const std::string& dos_name) {
  DosPath out;
  std::string name = dos_name;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    out.drive = letter - 'a';
    std::string rest = name.substr(2);
    std::string entry = std::string("dosdevices/") + letter + ":";
    if (is_directory(entry)) {
      out.host = entry + "/" + rest;
    } else if (letter == 'c') {
      // Without an entry of its own, drive C is the program directory.
      out.host = rest;
    } else {
      out.ready = false;
      out.host = entry + "/" + rest;
    }
    return out;
  }
  out.host = name;
  return out;
}

std::string dos_find_case(const std::string& host) {
  if (exists(host)) return host;
  std::string folder = folder_of(host);
  std::string base = host.substr(host.rfind('/') == std::string::npos ? 0 : host.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return host;
  std::string found = host;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      found = (host.find('/') == std::string::npos) ? std::string(e->d_name) : folder + "/" + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

int file_open(const std::string& dos_name, int flags, mode_t mode) {
  DosPath where = dos_resolve(dos_name);
  HandleInfo info;
  info.drive = where.drive;
  if (!where.ready) {
    raise_critical_error(device_word(info), kCritNotReady);
    errno = ENXIO;
    return -1;
  }
  return open_with_info(dos_find_case(where.host), flags, mode, info);
}

int file_open_host(const std::string& host, int flags, mode_t mode) {
  if (is_cups_host(host)) return cups_port_open(host);
  return open_with_info(host, flags, mode, info_for_host(host));
}

bool file_pread(int fd, void* buf, size_t count, off_t offset, size_t* got) {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < count) {
    ssize_t n = g_ops.pread(fd, p + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      record_failure(err, handle_info(fd), false);
      errno = err;
      if (got) *got = done;
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (got) *got = done;
  return got != nullptr || done == count;
}

namespace {

// Writes all `count` bytes through `put` (one call of pwrite or write),
// looping over short counts and EINTR. A call that writes nothing is a full
// disk. `*put` receives how many bytes got out, also when the transfer
// fails part way, so that a retry sends only the rest.
template <typename Put>
bool write_all(int fd, const void* buf, size_t count, size_t* put, Put one_call) {
  size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  bool ok = true;
  while (done < count) {
    ssize_t n = one_call(p + done, count - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      record_failure(err, handle_info(fd), true);
      errno = err;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (put) *put = done;
  return ok;
}

}  // namespace

bool file_pwrite(int fd, const void* buf, size_t count, off_t offset, size_t* put) {
  return write_all(fd, buf, count, put, [&](const char* p, size_t n, size_t done) {
    return g_ops.pwrite(fd, p, n, offset + static_cast<off_t>(done));
  });
}

bool file_write(int fd, const void* buf, size_t count, size_t* put) {
  if (is_cups_port(fd)) {
    // A job keeps what reached it whole or not at all: nothing is counted
    // as put out of a line that failed.
    const bool ok = cups_port_write(fd, buf, count);
    if (put) *put = ok ? count : 0;
    return ok;
  }
  return write_all(fd, buf, count, put,
                   [&](const char* p, size_t n, size_t) { return g_ops.write(fd, p, n); });
}

bool file_sync(int fd) {
  if (g_ops.fsync(fd) == 0) return true;
  int err = errno;
  // A device that cannot be synced (a terminal, a pipe) has nothing to lose.
  if (err == EINVAL || err == EROFS) {
    if (handle_info(fd).character_device) return true;
  }
  record_failure(err, handle_info(fd), true);
  errno = err;
  return false;
}

bool file_truncate(int fd, off_t length) {
  if (g_ops.ftruncate(fd, length) == 0) return true;
  int err = errno;
  record_failure(err, handle_info(fd), true);
  errno = err;
  return false;
}

bool file_rename(const std::string& from_host, const std::string& to_host) {
  if (g_ops.rename(from_host.c_str(), to_host.c_str()) == 0) return true;
  int err = errno;
  record_failure(err, info_for_host(to_host), true);
  errno = err;
  return false;
}

bool file_remove(const std::string& host) {
  if (g_ops.unlink(host.c_str()) == 0) return true;
  int err = errno;
  record_failure(err, info_for_host(host), true);
  errno = err;
  return false;
}

bool file_size(int fd, off_t* size) {
  struct stat st;
  if (g_ops.fstat(fd, &st) != 0) {
    int err = errno;
    record_failure(err, handle_info(fd), false);
    errno = err;
    return false;
  }
  *size = st.st_size;
  return true;
}

void file_close(int fd) {
  if (fd < 0) return;
  if (is_cups_port(fd)) return cups_port_close(fd);
  g_handles.erase(fd);
  g_ops.close(fd);
}

bool file_sync_dir(const std::string& host) {
  std::string folder = folder_of(host);
  int fd = g_ops.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    int err = errno;
    record_failure(err, info_for_host(host), false);
    errno = err;
    return false;
  }
  bool ok = g_ops.fsync(fd) == 0;
  int err = errno;
  g_ops.close(fd);
  if (!ok) {
    record_failure(err, info_for_host(host), true);
    errno = err;
  }
  return ok;
}
