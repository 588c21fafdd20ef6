// F2 in full-screen entry: by number or by name.
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "entry/entry_screen.h"
#include "cards/quantity_upkeep.h"

namespace {

const std::string kRule = " " + std::string(23, '\xC4');

const MenuTable kCardMenu = {2, 3,
                             {
                                 {1, 0, "  Search For Player By:", 0},
                                 {2, 0, kRule.c_str(), 0},
                                 {3, 5, " Card Number ", 1},
                                 {4, 5, " Player Name ", 2},
                                 {99, 0, "", 0},
                             }};

const MenuTable kSetMenu = {2, 3,
                            {
                                {1, 0, "   Search For Set By:", 0},
                                {2, 0, kRule.c_str(), 0},
                                {3, 5, " Set Number ", 1},
                                {4, 5, " Set Name ", 2},
                                {99, 0, "", 0},
                            }};

}  // namespace

void search_entry() {
  commit_line();
  bool window_failed = false;
  const MenuTable& menu = work_file_is_complete_sets() ? kSetMenu : kCardMenu;
  const int choice = popup_menu(0, 8, 26, 25, 6, window_colour, border_colour, menu, &window_failed);
  if (window_failed) fatal_end(FatalMessage::kNoWindow, 0);
  if (choice == 1) search_by_number();
  if (choice == 2) search_by_name();
}
