#include "reports/player_reports.h"

#include <string>

#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "reports/report_channel.h"

namespace {

const std::string kMenuRule = " " + std::string(30, '\xC4');
const MenuTable kKindMenu = {2, 4,
                             {
                                 {1, 9, "  Select Type of Player Report", 0},
                                 {2, 9, kMenuRule.c_str(), 0},
                                 {3, 2, " Checklist (all of the cards for each player) ", kPlayerChecklist},
                                 {4, 2, " Inventory (just the cards in your collection) ", kPlayerInventory},
                                 {5, 2, " Missing Cards (only the cards that you need) ", kPlayerMissing},
                                 {99, 0, "", 0},
                             }};

}  // namespace

void player_reports_menu() {
  bool failed = false;
  const int kind = popup_menu(0, 13, 10, 51, 7, window_colour, border_colour, kKindMenu, &failed);
  if (failed) fatal_end(FatalMessage::kNoWindow, 0);
  if (kind < kPlayerChecklist || kind > kPlayerMissing) return;
  select_players();
  if (!report_channel.abandoned) player_report(kind);
  draw_main_header();
}
