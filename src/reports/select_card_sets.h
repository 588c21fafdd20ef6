// The full-screen list in which the sets of a multi-set detail report are
// marked: twenty sets a page in catalogue order, the sets holding cards in
// the emphasis colours.
#pragma once

#include <cstdint>
#include <string>

#include "core/list_screen.h"

struct Window;

constexpr int kSelectRows = 20;

// The page on show: titles, marks and cards held of up to twenty sets from
// catalogue record page_top on.
// The state of the screen's last run stays for inspection.
struct SelectPage : ListPage {
  std::string titles[kSelectRows];  // FILENAME, trailing blanks removed
  char marks[kSelectRows] = {};
  double cards[kSelectRows] = {};  // cards held: TOTALCARDS of the data-drive catalogue
  int32_t page_top = 1;
  Window* list = nullptr;
};
extern SelectPage select_page;

// Clears every mark of the plain catalogue, lets the user mark sets, and
// leaves the marks in its PRINT field. The sets shown as holding cards, and
// those F4 marks, are those whose totals in the data-drive catalogue count
// cards. F3 leaves to print; Esc sets
// report_channel.abandoned. The main header stays closed (the run that
// follows redraws it); the banner is back on the status line and no table is
// open on return.
void select_card_sets();
