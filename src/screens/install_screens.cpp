/*
 * Hands the main menu its table of entries, each a label and the function it runs, some also with
 * a run kind and whether choosing it changes the work file.
 */
#include "screens/install_screens.h"

#include "cards/select_work_file.h"
#include "core/config_menu.h"
#include "core/main_menu.h"
#include "entry/full_screen_entry.h"
#include "entry/quick_entry.h"
#include "maintenance/update_all_data_files.h"
#include "maintenance/view_stars.h"
#include "personal/edit_personal_file.h"
#include "reports/print_reports_menu.h"

void install_screens() {
  // Only the work-file entry sets changes_work_file; configuration and exit run as
  // MenuRun::kPlain, and the other entries take the entry type's defaults.
  install_main_menu({
      {" Change Current Work File ", select_work_file, MenuRun::kScreen, /*changes_work_file=*/true},
      {" Full Screen Data Entry ", full_screen_entry},
      {" Quick Data Entry ", quick_entry},
      {" Print Reports ", print_reports_menu},
      {" Edit Personal File ", edit_personal_file},
      {" View Rising/Falling Stars ", view_stars},
      {" Update All Data Files ", update_all_data_files},
      {" Change Configuration ", config_menu, MenuRun::kPlain},
      {" Exit To Control Program ", exit_to_control_program, MenuRun::kPlain},
  });
}
