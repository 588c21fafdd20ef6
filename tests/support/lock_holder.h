// Other processes around the instance lock: one that holds a collection's lock
// until it is stopped, and one that asks who holds a lock file.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/instance_lock.h"

// A process that takes the lock at `host` and keeps it until stop() (or the
// end of the object). pid() is its id; 0 when it could not take the lock.
class LockHolder {
 public:
  explicit LockHolder(const std::string& host) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      char ok = instance_lock_take(host) == 0 ? 'y' : 'n';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    if (pid_ < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y') stop();
    ::close(ready[0]);
  }
  ~LockHolder() { stop(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  pid_t pid() const { return pid_ > 0 ? pid_ : 0; }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// What another process finds when it tries the lock at `host`: 0 when it
// could take it (it lets go at once), the holder's id, or -1.
inline pid_t lock_seen_from_outside(const std::string& host) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    pid_t seen = instance_lock_take(host);
    if (::write(out[1], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen)) ::_exit(1);
    ::_exit(0);
  }
  ::close(out[1]);
  pid_t seen = -1;
  if (::read(out[0], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen)) seen = -1;
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return seen;
}
