// F3 in full-screen entry: the copies owned and their value over the whole set.
#include <cstdio>
#include <string>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/services.h"
#include "entry/entry_screen.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

void show_totals() {
  // The row is kept because draw_entry_page below puts the bar back on row 0; restoring it leaves
  // the cursor on the line it was on.
  const int row = entry.row;
  // The pending mark is applied first so that the totals include the current card's change.
  commit_line();
  Window* w = wn_create(0, 9, 21, 36, 4, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  wn_puts(w, 1, 2, "  Calculating totals...  ");
  // The calculating message is shown before set_totals runs, then overwritten by the first total
  // on the same row.
  vid_present();
  const SetTotals totals = set_totals();
  const bool sets = work_file_is_complete_sets();
  char line[64];
  std::snprintf(line, sizeof line, sets ? "   Total sets owned:       %5d" : "   Total cards owned:      %5d",
                static_cast<int>(totals.copies));
  wn_puts(w, 1, 2, line);
  std::snprintf(line, sizeof line, sets ? "Value of sets owned: %11s" : "Value of cards owned:%11s",
                dollars_text(static_cast<int64_t>(totals.value)).c_str());
  wn_puts(w, 2, 2, line);
  vid_hidecursor();
  dos_getkey();
  wn_close(w);
  draw_entry_page();
  entry.row = row;
}
