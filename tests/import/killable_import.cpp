// talhnd-import with a kill point, for the crash runs: the same command line,
// and TH_KILL_AT_WRITE=n / TH_COUNT_WRITES=1 as kill_point.h describes them;
// the count of file changes is printed on standard error at the end.
#include "kill_point.h"
#include "tools/import/import_run.h"

int main(int argc, char** argv) {
  install_kill_point();
  const int status = run_import(argc, argv);
  report_file_changes();
  return status;
}
