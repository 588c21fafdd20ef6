// Choosing the current work file from the set catalogue, fifteen sets a page
// in one of the catalogue's three display orders.
#pragma once

#include <cstdint>
#include <string>

struct Window;

// The page on show. Between keys the catalogue stands on the set of row
// `last`, so that paging moves by relative skips from there.
constexpr int kSetPageRows = 15;
struct SetPage {
  std::string names[kSetPageRows];  // FILENAME, trailing blanks removed
  int32_t records[kSetPageRows] = {};
  int row = 0;   // the highlighted row
  int last = 14; // the last filled row
  Window* list = nullptr;
  int name_field = -1;
};
extern SetPage set_page;

// Main-menu screen: lists the plain catalogue, copies the chosen set into the
// work file of `settings` (and item_noun) on Enter, keeps it on Esc. F2..F4
// change SORTORDER at once, whichever key leaves. Returns with the work-file
// box open again showing the work file, the banner on the status line and the
// catalogue closed.
void select_work_file();

// Fills and draws the page from the catalogue's current record; the highlight
// goes to row 0 and the catalogue back to the set on the last filled row.
void fill_set_page();
