// The `*` key: the five counts of one card, each a one-digit field, in a
// cycle that only Esc ends.
#include <cstdio>
#include <string>

#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kCountCol[kConditions] = {7, 21, 35, 49, 58};

void print_count(Window* w, int k, int count) {
  char digit[8];
  std::snprintf(digit, sizeof digit, "%1d", count);
  wn_puts(w, 0, kCountCol[k], digit);
}

}  // namespace

void edit_quantities(int row, int col, int width) {
  CardEntry& card = card_table[entry.current_card];
  entry.pending_mark = '*';
  draw_mark_cells(entry.row, '*', highlight_colour);

  Window* w = wn_create(0, row, col, width, 1, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  char text[80];
  std::snprintf(text, sizeof text, " GOOD-%1d   VERY GOOD-%1d   EXCELLENT-%1d   NEAR MINT-%1d   MINT-%1d ",
                card.quantity[0], card.quantity[1], card.quantity[2], card.quantity[3], card.quantity[4]);
  wn_puts(w, 0, 1, text);

  for (int k = 0;; k = (k + 1) % kConditions) {
    int16_t count = card.quantity[k];
    std::string buffer = std::to_string(count);
    int key = wn_gint(2, w, 0, kCountCol[k], "", highlight_colour, '_', &count, 1, 0, 9, buffer);
    card.quantity[k] = static_cast<int8_t>(count);
    print_count(w, k, count);
    if (key == kFieldEsc) break;
  }
  // The fields not reached by this round are shown as they stand.
  for (int k = 0; k < kConditions; ++k) print_count(w, k, card.quantity[k]);
  wn_close(w);
  commit_line();
}

void edit_quantities() { edit_quantities(entry.row + 3, 13, 61); }
