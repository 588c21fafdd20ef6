/*
 * Wraps each file-changing call of the program's file operations (positioned write, write, sync,
 * rename, truncate, remove) in a function that counts it and then forwards it to the system
 * operation. When the count reaches the number given in TH_KILL_AT_WRITE, the process raises
 * SIGKILL before forwarding, so that n-th change never takes place.
 */
#include "kill_point.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/file_io.h"

namespace {

// Stays 0 when TH_KILL_AT_WRITE is unset or is not a number. Since the counter is 1 after the
// first change, a kill point of 0 never fires and only counting remains.
long g_kill_at = 0;
long g_changes = 0;

void count_change() {
  if (++g_changes == g_kill_at) ::raise(SIGKILL);
}

ssize_t counted_pwrite(int fd, const void* b, size_t n, off_t o) {
  count_change();
  return system_file_ops().pwrite(fd, b, n, o);
}
ssize_t counted_write(int fd, const void* b, size_t n) {
  count_change();
  return system_file_ops().write(fd, b, n);
}
int counted_fsync(int fd) {
  count_change();
  return system_file_ops().fsync(fd);
}
int counted_rename(const char* a, const char* b) {
  count_change();
  return system_file_ops().rename(a, b);
}
int counted_ftruncate(int fd, off_t n) {
  count_change();
  return system_file_ops().ftruncate(fd, n);
}
int counted_unlink(const char* p) {
  count_change();
  return system_file_ops().unlink(p);
}

}  // namespace

void install_kill_point() {
  const char* at = std::getenv("TH_KILL_AT_WRITE");
  if (!at && !std::getenv("TH_COUNT_WRITES")) return;
  if (at) g_kill_at = std::strtol(at, nullptr, 10);
  FileOps ops = system_file_ops();
  ops.pwrite = counted_pwrite;
  ops.write = counted_write;
  ops.fsync = counted_fsync;
  ops.rename = counted_rename;
  ops.ftruncate = counted_ftruncate;
  ops.unlink = counted_unlink;
  set_file_ops(ops);
}

void report_file_changes() {
  if (std::getenv("TH_COUNT_WRITES")) std::fprintf(stderr, "file changes: %ld\n", g_changes);
}
