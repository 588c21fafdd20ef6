// F2 in full-screen entry: by number or by name.
#include "cards/quantity_upkeep.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "entry/entry_screen.h"

namespace {

const std::string kRule = " " + std::string(23, '\xC4');

const MenuTable kCardMenu = {
    menu_heading(1, 0, "  Search For Player By:"),
    menu_heading(2, 0, kRule.c_str()),
    {3, 5, " Card Number ", 1},
    {4, 5, " Player Name ", 2},
};

const MenuTable kSetMenu = {
    menu_heading(1, 0, "   Search For Set By:"),
    menu_heading(2, 0, kRule.c_str()),
    {3, 5, " Set Number ", 1},
    {4, 5, " Set Name ", 2},
};

}  // namespace

void search_entry() {
  // The pending mark goes to the current card before the menu opens, so a search that moves the
  // cursor elsewhere does not lose it.
  commit_line();
  const MenuTable& menu = work_file_is_complete_sets() ? kSetMenu : kCardMenu;
  // A choice other than 1 or 2 runs neither search.
  const int choice = popup_menu_or_end(8, 26, 25, 6, menu);
  if (choice == 1) search_by_number();
  if (choice == 2) search_by_name();
}
