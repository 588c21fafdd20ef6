#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/dos/file_io.h"

namespace {

struct HeldLock {
  int fd;
  dev_t dev;
  ino_t ino;
  pid_t owner;  // a forked child inherits the list, not the locks
};
std::vector<HeldLock> g_held;

// POSIX record locks belong to the process and vanish when any descriptor of
// the file is closed, so one file is locked once even when both names lead to it.
bool already_held(const struct stat& st) {
  for (const HeldLock& h : g_held)
    if (h.dev == st.st_dev && h.ino == st.st_ino && h.owner == ::getpid()) return true;
  return false;
}

// The process id written in a lock file, for a holder whose id the kernel
// cannot tell us (one in another process namespace).
pid_t pid_in_file(int fd) {
  char buf[24] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 1;
  long pid = std::strtol(buf, nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : 1;
}

// The lock files are bookkeeping, not data: they are reached with the system
// calls directly, so that a fault injected into the file layer, or a drive
// error, never turns into a message about them.
}  // namespace

pid_t instance_lock_take(const std::string& host) {
  // Checked by name before opening: closing a second descriptor of a locked
  // file would drop the lock.
  struct stat st;
  if (::stat(host.c_str(), &st) == 0 && already_held(st)) return 0;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd, F_SETLK, &fl) != 0) {
    int err = errno;
    pid_t holder = -1;
    if (err == EACCES || err == EAGAIN) {
      struct flock probe = {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      holder = (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0)
                   ? probe.l_pid
                   : pid_in_file(fd);
    }
    ::close(fd);
    return holder;
  }
  char buf[24];
  int len = std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(::getpid()));
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, buf, static_cast<size_t>(len), 0) == len) {
    // The id is a courtesy for the message; the lock itself is what counts.
  }
  g_held.push_back({fd, st.st_dev, st.st_ino, ::getpid()});
  return 0;
}

void release_instance_locks() {
  for (const HeldLock& h : g_held) ::close(h.fd);
  g_held.clear();
}

void take_instance_locks(char drive) {
  release_instance_locks();
  std::vector<std::string> places = {kInstanceLockName};
  DosPath data = dos_resolve(std::string(1, drive) + ":" + kInstanceLockName);
  // A data drive that is not ready has nothing to protect yet; the program
  // asks for its diskette when it first needs it.
  if (data.ready) places.push_back(data.host);
  for (const std::string& place : places) {
    pid_t holder = instance_lock_take(place);
    if (holder > 0) {
      release_instance_locks();
      char buf[80];
      std::snprintf(buf, sizeof buf, "The collection is in use by process %ld.", static_cast<long>(holder));
      show_error_box(buf);
      end_run(1);
    }
  }
}
