// Player reports: every card of the edition that carries one player's name,
// set by set, as a checklist, an inventory or a list of missing cards. The
// players are marked in a full-screen list (marks kept in the player table
// between runs); one report is printed per marked player.
#pragma once

// The kinds of player report, as the menu returns them.
constexpr int kPlayerChecklist = 1;
constexpr int kPlayerInventory = 2;
constexpr int kPlayerMissing = 3;

// The "Select Type of Player Report" menu, the player list, then the reports.
// Called from the print-reports menu; redraws the main header before it returns.
void player_reports_menu();

// The player list. The marks are left in the player table's PRINT field; Esc
// sets report_channel.abandoned (F3 leaves it clear).
void select_players();

// Prints one report of `kind` (1 checklist, 2 inventory, 3 missing cards) for
// every marked player in table order. A player whose report completes is
// unmarked; an abandoned one stays marked and ends the run.
void player_report(int kind);
