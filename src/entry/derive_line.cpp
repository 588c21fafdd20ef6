// A card's mark and the value of its copies, as a line shows them.
#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_table.h"
#include "core/card_memory.h"
#include "core/money.h"
#include "core/settings.h"
#include "entry/entry_screen.h"

EntryScreen entry;

LineValue line_value(int card) {
  const CardEntry& e = card_table[card];
  int count = 0;
  for (int k = 0; k < kConditions; ++k) count += e.quantity[k];
  if (count == 0) return {'_', 0};
  if (count == 1) {
    int k = 0;
    while (k < kMint && e.quantity[k] != 1) ++k;
    // One copy is shown at its exact value; the text rounds it to a cent.
    return {kConditionLetters[k], int64_t{e.base_value} * kConditionFactor[k]};
  }
  return {'*', card_value(e) * 100};
}

void set_line_value(EntryLine& line, int64_t hundredths) {
  line.value_cents = round_half_up(hundredths, 100);
  std::snprintf(line.value, sizeof line.value, "%10s", dollars_text(hundredths, 100).c_str());
}

void derive_line() {
  EntryLine& line = entry.lines[entry.row];
  LineValue v = line_value(entry.current_card);
  line.mark = v.mark;
  set_line_value(line, v.hundredths);
}
