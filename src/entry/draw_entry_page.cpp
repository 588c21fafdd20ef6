// Filling and drawing one page of the entry list.
#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_table.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/textwin.h"

void show_entry_card(int card) {
  // Pages count from 1: cards 1 to kEntryRows lie on page 1, and card kEntryRows+1 is row 0 of
  // page 2. The row is set after drawing because draw_entry_page resets it to 0.
  entry.page = (card - 1) / kEntryRows + 1;
  draw_entry_page();
  entry.row = (card - 1) % kEntryRows;
}

void draw_mark_cells(int row, char mark, uint8_t attr) {
  // A zero mark is drawn as a blank, within three cells centred on kMarkCol.
  const char cells[3] = {' ', mark ? mark : ' ', ' '};
  wn_putsa(entry.window, row, kMarkCol - 1, std::string_view(cells, 3), attr);
}

void draw_entry_page() {
  const int n = set_card_count();
  // The page's first card is (page-1)*kEntryRows+1.
  entry.first_index = entry.page * kEntryRows - (kEntryRows - 1);
  entry.last_page = false;
  int filled = 0;
  for (int card = entry.first_index; card <= n && filled < kEntryRows; ++card, ++filled) {
    EntryLine& line = entry.lines[filled];
    std::snprintf(line.number, sizeof line.number, "%5d", settings.work.FIRSTCARD + card - 1);
    std::snprintf(line.name, sizeof line.name, "%s", card_table[card].display_name);
    // derive_line works on entry.row and entry.current_card, so both are set before each line is
    // derived.
    entry.row = filled;
    entry.current_card = card;
    derive_line();
  }
  if (filled < kEntryRows) {
    entry.last_page = true;
    // An empty page leaves last_row at -1, and no line is drawn.
    entry.last_row = filled - 1;
    // The lines of a short last page stay blank.
    wn_clr(entry.window);
  } else {
    entry.last_row = kEntryRows - 1;
    // A full page is the last one when its final card reaches card n.
    entry.last_page = entry.first_index + kEntryRows - 1 >= n;
  }
  for (int r = 0; r <= entry.last_row; ++r) {
    const EntryLine& line = entry.lines[r];
    wn_puts(entry.window, r, kNumberCol, line.number);
    draw_mark_cells(r, line.mark, window_colour);
    // Blanking the name column first keeps a shorter name from leaving the tail of the previous
    // one on screen.
    wn_puts(entry.window, r, kNameCol, std::string(27, ' '));
    wn_puts(entry.window, r, kNameCol, line.name);
    wn_puts(entry.window, r, kValueCol, line.value);
  }
  entry.row = 0;
  entry.current_card = entry.first_index;
}
