#include "platform/dos/file_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The lock files are bookkeeping, not data: they are reached with the system
// calls directly, so that a fault injected into the file layer, or a drive
// error, never turns into a message about them.
namespace {

struct HeldLock {
  int fd;
  dev_t dev;
  ino_t ino;
  pid_t owner;  // a forked child inherits the list, not the locks
  unsigned roles;
};
std::vector<HeldLock> g_held;

// POSIX record locks belong to the process and vanish when any descriptor of
// the file is closed, so one file is locked once even when both names lead to it.
HeldLock* held(const struct stat& st) {
  for (HeldLock& h : g_held)
    if (h.dev == st.st_dev && h.ino == st.st_ino && h.owner == ::getpid()) return &h;
  return nullptr;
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

// The lock file's path with its folder resolved to the real one: a drive
// entry that is a link to a collection and the collection's own folder name
// one lock file, so two names for one folder are one collection.
std::string real_place(const std::string& host) {
  auto slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : host.substr(0, slash);
  const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  char buf[PATH_MAX];
  if (!::realpath(folder.c_str(), buf)) return host;
  return std::string(buf) + "/" + base;
}

// The lock held on the file `given` leads to, if any.
const HeldLock* held_at(const std::string& given) {
  struct stat st;
  if (::lstat(real_place(given).c_str(), &st) != 0) return nullptr;
  return held(st);
}

// Only a plain file is locked. Anything else found under the lock file's name
// (a symbolic link, a pipe, a device) is replaced by a fresh empty file;
// rename replaces the name itself, so whatever it led to is left exactly as
// it was.
bool is_plain_file(const struct stat& st) { return S_ISREG(st.st_mode); }

bool replace_with_fresh_file(const std::string& host) {
  const std::string temp = host + "." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(temp.c_str(), host.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

// What we wrote into a lock file: a process id and a line end, nothing else.
// A file that holds anything more, or that has a second name elsewhere, is
// locked as it is and never truncated to make room for our id.
bool holds_only_an_id(int fd, const struct stat& st) {
  if (st.st_nlink != 1) return false;
  char buf[33];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n < 0 || n > 32) return false;
  for (ssize_t i = 0; i < n; ++i)
    if (!(buf[i] >= '0' && buf[i] <= '9') && buf[i] != '\n' && buf[i] != ' ') return false;
  return true;
}

// Opens the lock file without following a link: a plain file of one name, or
// -1 when the place cannot hold one.
int open_lock_file(const std::string& host, struct stat* st) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat found;
    if (::lstat(host.c_str(), &found) == 0 && !is_plain_file(found)) {
      if (S_ISDIR(found.st_mode) || !replace_with_fresh_file(host)) return -1;
      continue;
    }
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == ELOOP) continue;  // became a link meanwhile
      return -1;
    }
    if (::fstat(fd, st) == 0 && is_plain_file(*st)) return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

pid_t file_lock_take(const std::string& given, unsigned roles) {
  const std::string host = real_place(given);
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Checked by name before opening: closing a second descriptor of a locked
    // file would drop the lock.
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && is_plain_file(st)) {
      if (HeldLock* h = held(st)) {
        h->roles |= roles;
        return 0;
      }
    }
    int fd = open_lock_file(host, &st);
    if (fd < 0) return -1;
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
    // The name must still lead to the file locked: another copy may have
    // replaced a link there meanwhile, and a lock on a file without a name
    // protects nothing.
    struct stat now;
    if (::lstat(host.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      ::close(fd);
      continue;
    }
    if (holds_only_an_id(fd, st)) {
      char buf[24];
      int len = std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(::getpid()));
      if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, buf, static_cast<size_t>(len), 0) == len) {
        // The id is a courtesy for the message; the lock itself is what counts.
      }
    }
    g_held.push_back({fd, st.st_dev, st.st_ino, ::getpid(), roles});
    return 0;
  }
  return -1;
}

void file_lock_drop_roles(unsigned roles, const std::string* keep_host) {
  struct stat keep = {};
  const HeldLock* keep_lock = keep_host ? held_at(*keep_host) : nullptr;
  const bool keeping = keep_lock != nullptr;
  if (keeping) {
    keep.st_dev = keep_lock->dev;
    keep.st_ino = keep_lock->ino;
  }
  for (auto it = g_held.begin(); it != g_held.end();) {
    if (keeping && it->dev == keep.st_dev && it->ino == keep.st_ino) {
      ++it;
      continue;
    }
    it->roles &= ~roles;
    if (it->roles == 0) {
      ::close(it->fd);
      it = g_held.erase(it);
    } else {
      ++it;
    }
  }
}

unsigned file_lock_roles(const std::string& host) {
  const HeldLock* h = held_at(host);
  return h ? h->roles : 0;
}

void file_lock_release_all() {
  for (const HeldLock& h : g_held) ::close(h.fd);
  g_held.clear();
}
