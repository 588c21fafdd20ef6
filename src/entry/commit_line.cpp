// Applying the mark typed on the cursor line to its card.
#include <cstring>

#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/textwin.h"

namespace {

int condition_of(char mark) {
  for (int k = 0; k < kConditions; ++k)
    if (kConditionLetters[k] == mark) return k;
  return -1;
}

}  // namespace

void commit_line() {
  CardEntry& card = card_table[entry.current_card];
  EntryLine& line = entry.lines[entry.row];
  int count = 0;
  for (int k = 0; k < kConditions; ++k) count += card.quantity[k];

  int64_t hundredths = 0;
  const int k = condition_of(entry.pending_mark);
  if (count >= 2) {
    // Several copies are changed only in the quantity editor: a letter or a
    // blank typed over them must not throw copies away.
    LineValue v = line_value(entry.current_card);
    entry.pending_mark = '*';
    hundredths = v.hundredths;
  } else if (k >= 0) {
    std::memset(card.quantity, 0, sizeof card.quantity);
    card.quantity[k] = 1;
    hundredths = int64_t{card.base_value} * kConditionFactor[k];
  } else if (entry.pending_mark == '*') {
    // The editor left at most one copy: the line shows what is there.
    LineValue v = line_value(entry.current_card);
    entry.pending_mark = v.mark;
    hundredths = v.hundredths;
  } else {
    std::memset(card.quantity, 0, sizeof card.quantity);
    entry.pending_mark = '_';
  }
  set_line_value(line, hundredths);
  line.mark = entry.pending_mark;
  draw_mark_cells(entry.row, line.mark, window_colour);
  wn_puts(entry.window, entry.row, kValueCol, line.value);
}

char mark_of_key(int key) {
  switch (key) {
    case 'G':
    case 'V':
    case 'E':
    case 'N':
    case 'M':
    case ' ':
    case '_': return static_cast<char>(key);
    case 'g':
    case 'v':
    case 'e':
    case 'n':
    case 'm': return static_cast<char>(key - 'a' + 'A');
    default: return 0;
  }
}
