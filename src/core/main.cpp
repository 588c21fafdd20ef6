// The edition's program: the terminal, then start-up, then the main menu for
// the rest of the run.
#include "core/main_menu.h"
#include "core/start_up.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"

int main(int argc, char** argv) {
  terminal_start();
  wn_startup();
  start_up(argc, argv);
  main_menu();
}
