// The current set's cards in memory: loading them from the value, name and
// quantity tables into entries 1..N of the card table, the set's totals, and
// saving the counts and totals back.
//
// The set is the work file in `settings`: up to three segments, each a run of
// consecutive value records (BEG_NOk on) and quantity records (BEG_CARDSk on).
// Segment 2 counts only when NO_CARDS2 > 0, segment 3 only when NO_CARDS2 and
// NO_CARDS3 are both above 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cards/set_record.h"
#include "core/card_memory.h"
#include "core/settings.h"

// The number of cards of the work file, N, under the segment rule.
int set_card_count();

// Why the work file cannot be loaded or written ("" when it can): the check
// of its set against the tables it addresses (set_refusal), which opens each
// of them for its length. Nothing of such a set is read, so nothing can be
// written outside its own records.
std::string set_load_refusal();

// The set whose quantity records may be written: the work file as it was last
// checked and found sound (by load_set_cards or check_work_file). A quantity
// record outside its segments is never written (store_quantity_record).
struct CheckedSet {
  bool sound = false;
  bool complete_sets = false;
  int used = 0;
  SetSegment seg[3] = {};
};
extern CheckedSet checked_set;

// Checks the work file; on a refusal shows it in the error box and returns -1
// with checked_set cleared, else 0 with checked_set describing the set.
[[nodiscard]] int check_work_file();

// Writes the selected quantity table's record buffer as record r when r lies
// inside the checked set's own records; otherwise shows why and writes
// nothing. Returns 0 when written.
int store_quantity_record(int32_t r);

// Fills entries 1..N with base values, display names and counts. A complete-
// sets work file first runs the complete-sets rebuild; the quantity table is
// padded (fix_quantity_file) before it is read.
// Returns 0 when loaded. On return no table is open, and the progress window
// is still open showing "  Reading card quantities...  ": the caller writes
// its own message there or closes it.
// Returns -1, having shown why in the error box and opened nothing, when the
// set breaks the limits (set_load_refusal); the card table is then untouched.
[[nodiscard]] int load_set_cards();

// Writes the counts of entries 1..N to the quantity table on the data drive
// (the file ends as if every card's record were written; only records whose
// bytes change are, runs of consecutive ones in one write each) and the set's totals to its record in the
// data-drive catalogue, then closes the progress window and draws the main
// header again (title and work-file boxes open on return; no table open).
void save_set_cards();

// Totals over entries 1..N: the number of copies, and their value in cents
// (each one-copy value rounded to a whole cent, a half upward, before it is
// multiplied by the count). Opens nothing.
struct SetTotals {
  int32_t copies = 0;  // wider than the 16 bits a fully stocked large set overflows
  double value = 0;    // whole cents
};
SetTotals set_totals();

// The value in cents of the copies of one card, by the rule of the set
// totals: only conditions whose count is above 0 are priced, each one-copy
// value rounded to a whole cent first. A damaged negative count is counted
// as copies where copies are summed, but never priced.
int64_t card_value(const CardEntry& e);
int64_t card_value(int32_t base_value, const int8_t quantity[5]);

// With the data-drive catalogue open and selected, positions it on the first
// record (in file order) whose FILENAME, without its trailing blanks, is the
// work file's name. (A name that merely begins with it is another set:
// "1977-78 Topps Canadian" is not "1977-78 Topps".) A set missing from the
// catalogue ends the run: fatal message 1, status -1.
void find_set_record();

// The name a card shows: SCARDNO and a blank in front when its first non-blank
// character within four places is above a blank and its first character is
// not "X"; then the first name without trailing blanks, a blank and the last
// name; trailing blanks removed, cut to 28 characters.
std::string display_name(std::string_view scardno, std::string_view fname, std::string_view lname);

// Records the last load or save touched, for the benchmark and its tests.
struct CardTableIo {
  int64_t records_read = 0;
  int64_t records_written = 0;
};
extern CardTableIo card_table_io;
