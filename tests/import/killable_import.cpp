// talhnd-import with a kill point, for the crash runs: the same command line,
// and TH_KILL_AT_WRITE=n kills the process (SIGKILL) at its n-th call that
// changes a file (write, positioned write, sync, rename, truncate, remove).
// TH_COUNT_WRITES=1 prints "file changes: N" on standard error at the end, so
// that a test knows the range of kill points a whole run offers.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/file_io.h"
#include "tools/import/import_run.h"

namespace {

long g_changes = 0;
long g_kill_at = 0;

void count_change() {
  if (++g_changes == g_kill_at) ::kill(::getpid(), SIGKILL);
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

int main(int argc, char** argv) {
  if (const char* at = std::getenv("TH_KILL_AT_WRITE")) g_kill_at = std::strtol(at, nullptr, 10);
  FileOps ops = system_file_ops();
  ops.pwrite = counted_pwrite;
  ops.write = counted_write;
  ops.fsync = counted_fsync;
  ops.rename = counted_rename;
  ops.ftruncate = counted_ftruncate;
  ops.unlink = counted_unlink;
  set_file_ops(ops);
  const int status = run_import(argc, argv);
  if (std::getenv("TH_COUNT_WRITES")) std::fprintf(stderr, "file changes: %ld\n", g_changes);
  return status;
}
