// Quick Data Entry: a card by its number, its condition, written at once.
#include "entry/quick_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "entry/entry_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

namespace {

struct QuickTables {
  int quantity = -1;
  int catalog = -1;
  int catalog_record = 0;
  int total_value = -1, total_cards = -1;
  int names = -1;  // -1 when the name table is not there
  int fname = -1, lname = -1, scardno = -1;
};

struct RunningTotals {
  double copies = 0;
  double value = 0;  // cents
};

// Where card i of the set lies: its value table and the two record numbers.
struct CardPlace {
  char letter = ' ';
  int32_t value_record = 0;
  int32_t quantity_record = 0;
};

CardPlace place_of(int i) {
  int before = 0;
  int k = 0;
  while (k < checked_set.used - 1 && i > before + checked_set.seg[k].count)
    before += checked_set.seg[k++].count;
  const SetSegment& seg = checked_set.seg[k];
  return CardPlace{seg.letter, seg.first_value + (i - before) - 1, seg.first_quantity + (i - before) - 1};
}

QuickTables open_tables() {
  QuickTables t;
  t.quantity = open_required(quantity_name(settings.data_drive(), work_file_is_complete_sets()));
  quantity_slots.table = t.quantity;
  for (int k = 0; k < kConditions; ++k) quantity_slots.field[k] = fld_ref(kConditionFields[k]);
  fix_quantity_file(work_file_is_complete_sets());

  t.catalog = open_required(catalog_name(settings.data_drive()));
  t.total_value = fld_ref("TOTALVALUE");
  t.total_cards = fld_ref("TOTALCARDS");
  find_set_record();
  t.catalog_record = tbl_recno();

  const std::string names = work_file_is_complete_sets() ? set_name_table_name() : player_table_name();
  if (probe_file(names) == 0) {
    t.names = open_or_end(names);
    t.fname = fld_ref("FNAME");
    t.lname = fld_ref("LNAME");
    t.scardno = fld_ref("SCARDNO");
  }
  return t;
}

Window* open_line_window() {
  Window* w = wn_create(0, 14, 9, 60, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

// The card number typed, or 0 when the user leaves (0 or Esc).
int ask_number() {
  Window* w = wn_create(0, 10, 14, 22, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  int16_t number = 0;
  std::string buffer;
  int key;
  do {
    key = wn_gint(2, w, 1, 1,
                  work_file_is_complete_sets() ? "  Set number: " : "  Card number: ", highlight_colour, '_',
                  &number, 4, 0, 9999, buffer);
  } while (key != kFieldEnter && key != kFieldEsc);
  wn_close(w);
  return key == kFieldEsc ? 0 : number;
}

void answer_invalid() {
  Window* w = open_line_window();
  wn_puts(w, 0, 20, work_file_is_complete_sets() ? "Invalid set number." : "Invalid card number.");
  wn_puts(w, 2, 22, "Press any key...");
  vid_hidecursor();
  dos_getkey();
  wn_close(w);
}

// Base value and name of the card into entry 0. The value table of the card's
// part must be there: it is waited for like every other file the card needs.
void read_card(const QuickTables& t, const CardPlace& place) {
  CardEntry& card = card_table[0];
  const int value_table = open_required(value_file_name(place.letter));
  int32_t player = 0;
  card.base_value = 0;
  if (tbl_go(place.value_record) == kTblOk) {
    player = to_int32(fld_double(fld_ref("PLAYER")));
    card.base_value = to_int32(fld_double(fld_ref("BASE")));
  }
  tbl_select(value_table);
  tbl_close();

  std::memset(card.display_name, 0, sizeof card.display_name);
  if (t.names >= 0) {
    tbl_select(t.names);
    if (player >= 1 && tbl_go(player) == kTblOk) {
      std::string name = display_name(fld_str(t.scardno), fld_str(t.fname), fld_str(t.lname));
      std::memcpy(card.display_name, name.data(), name.size());
    }
  }

  tbl_select(t.quantity);
  std::memset(card.quantity, 0, sizeof card.quantity);
  if (tbl_go(place.quantity_record) == kTblOk)
    for (int k = 0; k < kConditions; ++k)
      card.quantity[k] = static_cast<int8_t>(to_int32(fld_double(quantity_slots.field[k])));
}

int copies_of(const CardEntry& card) {
  int n = 0;
  for (int k = 0; k < kConditions; ++k) n += card.quantity[k];
  return n;
}

void draw_card_line(int number) {
  EntryLine& line = entry.lines[0];
  std::snprintf(line.number, sizeof line.number, "%5d", number);
  wn_puts(entry.window, 0, kNumberCol, line.number);
  wn_puts(entry.window, 0, kNameCol, std::string(26, ' '));
  wn_puts(entry.window, 0, kNameCol, card_table[0].display_name);
  wn_puts(entry.window, 0, kValueCol, line.value);
  draw_mark_cells(0, entry.pending_mark, highlight_colour);
  wn_locate(entry.window, 0, kMarkCol);
}

void apply_key(int key) {
  switch (key) {
    case kDosEnter: commit_line(); return;
    case kDosDel:
      entry.pending_mark = '_';
      commit_line();
      return;
    case '*': edit_quantities(20, 9, 60); return;
    default:
      if (const char mark = mark_of_key(key); mark != 0) {
        entry.pending_mark = mark;
        commit_line();
      }
      return;  // any other key leaves the card as it was
  }
}

void write_card(const QuickTables& t, const CardPlace& place) {
  tbl_select(t.quantity);
  // A record past the end is reached through blank records, so the counts
  // never land on a record that belongs to another card.
  append_blank_records(place.quantity_record);
  tbl_go(place.quantity_record);
  bool put = true;
  for (int k = 0; k < kConditions && put; ++k)
    put = put_field(quantity_slots.field[k], static_cast<double>(card_table[0].quantity[k]));
  if (put) store_quantity_record(place.quantity_record);
}

// The set's totals go to its catalogue record with every card that changes,
// so that the catalogue agrees with the counts at every moment, whatever
// ends the visit.
void store_totals(const QuickTables& t, const RunningTotals& totals) {
  tbl_select(t.catalog);
  tbl_go(t.catalog_record);
  if (put_field(t.total_value, totals.value) && put_field(t.total_cards, totals.copies))
    write_with_retry(t.catalog_record);
}

void finish_card(const QuickTables& t, RunningTotals& totals, const CardPlace& place,
                 const CardEntry& before) {
  write_card(t, place);
  wn_close(entry.window);
  entry.window = nullptr;
  totals.copies += copies_of(card_table[0]);
  totals.value += static_cast<double>(entry.lines[0].value_cents);
  if (std::memcmp(before.quantity, card_table[0].quantity, sizeof before.quantity) != 0)
    store_totals(t, totals);
}

void handle_card(const QuickTables& t, RunningTotals& totals, int i) {
  entry.window = open_line_window();
  const CardPlace place = place_of(i);
  read_card(t, place);

  derive_line();
  const EntryLine& line = entry.lines[0];
  totals.copies -= copies_of(card_table[0]);
  totals.value -= static_cast<double>(line.value_cents);
  entry.pending_mark = (line.mark == 0 || line.mark == '_' || line.mark == '\r') ? '_' : line.mark;
  draw_card_line(settings.work.FIRSTCARD + i - 1);

  const CardEntry before = card_table[0];
  {
    // A lost terminal writes the card as it stands, as any key here would.
    HangUpGuard card_in_hand([&] {
      derive_line();  // the line's value from the counts, even inside the editor
      finish_card(t, totals, place, before);
    });
    apply_key(dos_getkey());

    wn_puts(entry.window, 2, 22, "Press any key...");
    vid_hidecursor();
    dos_getkey();
  }
  finish_card(t, totals, place, before);
}

void leave(const QuickTables& t, const RunningTotals& totals) {
  store_totals(t, totals);
  for (int ref : {t.names, t.catalog, t.quantity}) {
    if (ref < 0) continue;
    tbl_select(ref);
    tbl_close();
  }
  quantity_slots = QuantitySlots{};
}

}  // namespace

void quick_entry() {
  entry = EntryScreen{};
  entry.row = 0;
  entry.current_card = 0;
  card_table[0] = CardEntry{};

  // A set whose numbers do not hold is refused before any table is opened.
  if (check_work_file() != 0) return;
  const QuickTables t = open_tables();
  tbl_select(t.catalog);
  RunningTotals totals{fld_double(t.total_cards), fld_double(t.total_value)};
  const int n = set_card_count();
  // A lost terminal stores the set's totals as leaving does.
  HangUpGuard hang_up([&] { leave(t, totals); });

  for (;;) {
    const int number = ask_number();
    if (number == 0) break;
    const int i = number - settings.work.FIRSTCARD + 1;
    if (i < 1 || i > n) {
      answer_invalid();
      continue;
    }
    handle_card(t, totals, i);
  }
  leave(t, totals);
  vid_hidecursor();
}
