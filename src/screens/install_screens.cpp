#include "screens/install_screens.h"

#include "cards/select_work_file.h"
#include "core/main_menu.h"
#include "entry/full_screen_entry.h"
#include "entry/quick_entry.h"
#include "maintenance/update_all_data_files.h"
#include "maintenance/view_stars.h"
#include "personal/edit_personal_file.h"
#include "reports/print_reports_menu.h"

void install_screens() {
  set_menu_action(1, select_work_file);
  set_menu_action(2, full_screen_entry);
  set_menu_action(3, quick_entry);
  set_menu_action(4, print_reports_menu);
  set_menu_action(5, edit_personal_file);
  set_menu_action(6, view_stars);
  set_menu_action(7, update_all_data_files);
}
