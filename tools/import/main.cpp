// talhnd-import: see import_run.cpp.
#include "platform/dos/devices.h"
#include "tools/import/import_run.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails as a full disk, reported with
  // "nothing was imported", instead of ending the tool halfway.
  ignore_write_signals();
  return run_import(argc, argv);
}
