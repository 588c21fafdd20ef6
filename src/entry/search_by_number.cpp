// Moving the cursor to a card given by its number.
#include <cctype>
#include <string>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

// Opens a three-row bordered window at (row, col) of `width`, and ends the program with the
// no-window message when it cannot be made; the prompt and the invalid-number answer both use it.
Window* open_or_end(int row, int col, int width) {
  Window* w = wn_create(0, row, col, width, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

// The number the text starts with; false when it starts with no digits
// (text that names no number must not land on a card numbered 0).
bool leading_number(const std::string& text, long* n) {
  std::size_t i = 0;
  bool negative = false;
  // A sign counts only as the first character: "-12" reads as -12, while "1-2" reads as 1.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  long value = 0;
  // Digits are read up to the first non-digit, so "12a" gives 12.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  *n = negative ? -value : value;
  return true;
}

void answer_invalid() {
  Window* w = open_or_end(10, 20, 35);
  entry_beep();
  wn_puts(w, 1, 2,
          work_file_is_complete_sets() ? "Invalid set # - press any key" : "Invalid card # - press any key");
  vid_hidecursor();
  dos_getkey();
  wn_close(w);
}

}  // namespace

void search_by_number() {
  Window* w = open_or_end(10, 27, 22);
  const std::string prompt = "  " + settings.item_noun + " NUMBER: ";
  std::string text;
  int key;
  do {
    key = wn_gtext(2, w, 1, 1, prompt, highlight_colour, '_', 4, text);
  } while (key != kFieldEnter && key != kFieldEsc);
  wn_close(w);

  // Nothing typed, or a first cell that is the fill or a blank, moves nowhere and only redraws the
  // page.
  if (text.empty() || text[0] == '_' || text[0] == ' ') {
    draw_entry_page();
    return;
  }
  long n = 0;
  const long first = settings.work.FIRSTCARD;
  const long last = first + set_card_count() - 1;
  // The number becomes a 1-based position in the set: with FIRSTCARD 100 and 50 cards, 100 to 149
  // are accepted and 123 shows card 24.
  if (leading_number(text, &n) && n >= first && n <= last) {
    show_entry_card(static_cast<int>(n - first) + 1);
    return;
  }
  // The page is redrawn after the message window closes, whether the text named no number or one
  // outside the set.
  answer_invalid();
  draw_entry_page();
}
