// The control program: runs in its own directory, lists the editions there
// and starts the chosen one.
#include "control/control_program.h"
#include "platform/dos/program.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"

int main(int /*argc*/, char** argv) {
  change_directory(program_directory(argv[0]));
  terminal_start();
  wn_startup();
  return control_program();
}
