// Makes one chosen call of the file layer fail, for tests.
//
// A plan counts the calls of one kind (opens, reads, writes, syncs, renames,
// removals) that go through the file seam (file_io.h) and makes the n-th of
// them fail once with a chosen errno; every later call succeeds again, as when
// a diskette is put back or a full disk is given room. A short write is a
// nearly full disk: the n-th write puts out only the first half of its bytes
// and the next write fails with the errno (a write of one byte just fails).
// With n = 0 it only counts, which gives the number of fault points of a run. Nothing of this is linked into
// the program: the seam's function table is swapped only while a plan is
// installed.
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "platform/dos/file_io.h"

enum class FaultKind { Open, Read, Write, ShortWrite, Fsync, Rename, Unlink };

inline const char* fault_kind_name(FaultKind k) {
  switch (k) {
    case FaultKind::Open: return "open";
    case FaultKind::Read: return "read";
    case FaultKind::Write: return "write";
    case FaultKind::ShortWrite: return "short write";
    case FaultKind::Fsync: return "fsync";
    case FaultKind::Rename: return "rename";
    case FaultKind::Unlink: return "unlink";
  }
  return "?";
}

inline const char* errno_name(int err) {
  switch (err) {
    case EIO: return "EIO";
    case ENOSPC: return "ENOSPC";
    case EROFS: return "EROFS";
    case EACCES: return "EACCES";
    default: return "errno";
  }
}

class FaultPlan {
 public:
  // Counts calls of `kind`; the `fail_at`-th fails with `err` (0: none fails).
  FaultPlan(FaultKind kind, long fail_at = 0, int err = EIO) {
    State& s = state();
    s = State{};
    s.kind = kind;
    s.fail_at = fail_at;
    s.err = err;
    FileOps ops = system_file_ops();
    ops.open = &FaultPlan::open_;
    ops.pread = &FaultPlan::pread_;
    ops.pwrite = &FaultPlan::pwrite_;
    ops.write = &FaultPlan::write_;
    ops.fsync = &FaultPlan::fsync_;
    ops.rename = &FaultPlan::rename_;
    ops.unlink = &FaultPlan::unlink_;
    set_file_ops(ops);
  }
  ~FaultPlan() {
    reset_file_ops();
    state() = State{};
  }
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // Calls of the kind seen so far, the failed one included.
  long calls() const { return state().calls; }
  bool fired() const { return state().fired; }
  // Which file the failed call was about (a path, or "fd N").
  const std::string& failed_on() const { return state().failed_on; }
  // Counting stops while paused (the set-up of a run is not a fault point).
  void pause(bool paused) { state().paused = paused; }
  // Called at the moment the fault is injected.
  void on_fire(std::function<void()> f) { state().fire = std::move(f); }

 private:
  struct State {
    FaultKind kind = FaultKind::Write;
    long fail_at = 0;
    int err = EIO;
    long calls = 0;
    bool fired = false;
    bool paused = false;
    bool fail_next_write = false;  // the error that follows a short write
    std::string failed_on;
    std::function<void()> fire;
  };
  static State& state() {
    static State s;
    return s;
  }
  // True when this call is the one to fail (errno is then set).
  static bool hit(FaultKind kind, const std::string& what) {
    State& s = state();
    if (s.kind != kind || s.paused) return false;
    ++s.calls;
    if (s.fired || s.calls != s.fail_at) return false;
    s.fired = true;
    s.failed_on = what;
    if (s.fire) s.fire();
    errno = s.err;
    return true;
  }
  static std::string fd_name(int fd) { return "fd " + std::to_string(fd); }

  static int open_(const char* path, int flags, mode_t mode) {
    if (hit(FaultKind::Open, path)) return -1;
    return system_file_ops().open(path, flags, mode);
  }
  static ssize_t pread_(int fd, void* b, size_t n, off_t o) {
    if (hit(FaultKind::Read, fd_name(fd))) return -1;
    return system_file_ops().pread(fd, b, n, o);
  }
  // How much of a write of `n` bytes gets out: all of it, a short count, or
  // -1 for a failure (errno set).
  static ssize_t write_allowance(int fd, size_t n) {
    State& s = state();
    if (s.fail_next_write) {
      s.fail_next_write = false;
      errno = s.err;
      return -1;
    }
    if (hit(FaultKind::Write, fd_name(fd))) return -1;
    if (hit(FaultKind::ShortWrite, fd_name(fd))) {
      if (n < 2) return -1;
      s.fail_next_write = true;
      return static_cast<ssize_t>(n / 2);
    }
    return static_cast<ssize_t>(n);
  }
  static ssize_t pwrite_(int fd, const void* b, size_t n, off_t o) {
    ssize_t allowed = write_allowance(fd, n);
    if (allowed < 0) return -1;
    return system_file_ops().pwrite(fd, b, static_cast<size_t>(allowed), o);
  }
  static ssize_t write_(int fd, const void* b, size_t n) {
    ssize_t allowed = write_allowance(fd, n);
    if (allowed < 0) return -1;
    return system_file_ops().write(fd, b, static_cast<size_t>(allowed));
  }
  static int fsync_(int fd) {
    if (hit(FaultKind::Fsync, fd_name(fd))) return -1;
    return system_file_ops().fsync(fd);
  }
  static int rename_(const char* from, const char* to) {
    if (hit(FaultKind::Rename, std::string(from) + " -> " + to)) return -1;
    return system_file_ops().rename(from, to);
  }
  static int unlink_(const char* path) {
    if (hit(FaultKind::Unlink, path)) return -1;
    return system_file_ops().unlink(path);
  }
};
