// The edition's program: the terminal, then start-up, then the main menu for
// the rest of the run. Each screen library adds its main-menu entry here.
#include "cards/select_work_file.h"
#include "core/main_menu.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "entry/full_screen_entry.h"
#include "entry/quick_entry.h"
#include "maintenance/update_all_data_files.h"
#include "maintenance/view_stars.h"
#include "personal/edit_personal_file.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/print_reports_menu.h"

// Screens of the main menu.

namespace {

void install_screens() {
  set_menu_action(1, select_work_file);
  set_menu_action(2, full_screen_entry);
  set_menu_action(3, quick_entry);
  set_menu_action(4, print_reports_menu);
  set_menu_action(5, edit_personal_file);
  set_menu_action(6, view_stars);
  set_menu_action(7, update_all_data_files);
}

}  // namespace

int main(int argc, char** argv) {
  select_edition(TH_EDITION);
  terminal_start();
  wn_startup();
  start_up(argc, argv);
  install_screens();
  main_menu();
}
