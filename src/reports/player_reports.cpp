/*
 * Asks for the kind of player report, lets the user mark players, then prints that report unless
 * the player list was left with Esc. The main header is redrawn afterwards.
 */
#include "reports/player_reports.h"

#include <string>

#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "reports/report_channel.h"

namespace {

const std::string kMenuRule = " " + std::string(30, '\xC4');
const MenuTable kKindMenu = {
    menu_heading(1, 9, "  Select Type of Player Report"),
    menu_heading(2, 9, kMenuRule.c_str()),
    {3, 2, " Checklist (all of the cards for each player) ", kPlayerChecklist},
    {4, 2, " Inventory (just the cards in your collection) ", kPlayerInventory},
    {5, 2, " Missing Cards (only the cards that you need) ", kPlayerMissing},
};

}  // namespace

void player_reports_menu() {
  const int kind = popup_menu_or_end(13, 10, 51, 7, kKindMenu);
  // Any value other than the three kinds returns at once, before the player list opens and without
  // redrawing the header.
  if (kind < kPlayerChecklist || kind > kPlayerMissing) return;
  select_players();
  // select_players clears abandoned on entry and sets it only on Esc, so leaving with F3 goes on
  // to print.
  if (!report_channel.abandoned) player_report(kind);
  draw_main_header();
}
