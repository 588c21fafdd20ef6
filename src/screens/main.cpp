// The edition's program: the terminal, then start-up, then the main menu for
// the rest of the run. Each edition's build compiles its own number in here.
#include "core/main_menu.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"
#include "screens/install_screens.h"

int main(int argc, char** argv) {
  select_edition(TH_EDITION);
  terminal_start();
  wn_startup();
  start_up(argc, argv);
  install_screens();
  main_menu();
}
