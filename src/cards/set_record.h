// One card set as a catalogue record or the work file describes it, and the
// check that keeps every read and write of the set inside its own records.
//
// A set is a name, the number of its first card and up to three segments; each
// segment is a run of consecutive value records (in the value table of its
// letter) and of consecutive quantity records, one of each per card. Segment 2
// is used only when it has cards, segment 3 only when segments 2 and 3 both have
// (the segment rule).
//
// The numbers come from tables another program may have written. Before a
// set's records are read or written, the set is checked once against the
// tables it addresses (set_refusal): a record number of 0, a fraction, a run
// past its table, more cards than the card table holds. A set that fails is
// refused with a message naming it and the field, and nothing of it is
// touched: a bad number can never make a save land on another set's counts.
#pragma once

#include <cstdint>
#include <string>

// One segment of a set as the loops use it once the set has been checked:
// value-file letter, first value record, first quantity record, card count.
struct SetSegment {
  char letter;
  int32_t first_value;
  int32_t first_quantity;
  int32_t count;
};

// One segment as stored: the numbers as read, before any check.
struct StoredSegment {
  char letter = ' ';
  double first_value = 0;
  double first_quantity = 0;
  double count = 0;
};

struct SetRecord {
  std::string name;  // trailing blanks removed
  double first_card = 1;
  StoredSegment stored[3];
};

// The segments the segment rule uses (1 to 3).
int segments_used(const SetRecord& set);
// The segments in use, as the loops take them. Only meaningful for a set that passed
// set_refusal (then every number is a whole number within range).
int set_segments(const SetRecord& set, SetSegment out[3]);
// N, the number of cards over the segments in use (0 when a count is broken).
int32_t set_cards(const SetRecord& set);
// The set's quantities live in the complete-sets tables: VALFILE1 "C".
bool is_complete_sets(const SetRecord& set);

// What the sets are checked against, learnt from the tables on first need
// and kept for the rest of a walk (a value table is opened just for its
// length, and closed; the table selected before stays selected).
struct SetLimits {
  int32_t value_records[256];
  int32_t quantity_records[2];  // regular, complete sets; after the padding
  int32_t card_room = 0;        // entries 1..card_room of the card table
  SetLimits();
};
// The limits of this run's card table and configuration; nothing is opened
// yet. A walk that does not hold the set in the card table (the player
// reports) leaves the card table's room out.
SetLimits set_limits(bool fills_card_table = true);

// Why the set cannot be read or written ("" when it can), as the collector
// reads it: "1991-92 Upper Deck: first quantity record 0 is outside the
// quantity file."
std::string set_refusal(const SetRecord& set, SetLimits& limits);

// ---- where sets come from ---------------------------------------------------

// The current work file of the settings.
SetRecord work_file_set();

struct SetRecordFields {
  int name = -1, firstcard = -1;
  int valfil[3] = {-1, -1, -1}, beg[3] = {-1, -1, -1}, begcrd[3] = {-1, -1, -1}, nocard[3] = {-1, -1, -1};
};

// Looks the fields up on the selected catalogue.
SetRecordFields set_record_fields();

// The selected catalogue's current record as a set. Without `with_name` the
// name is left empty (a walk over every set names only those it shows).
SetRecord catalogue_set(const SetRecordFields& f, bool with_name = true);

// Copies the selected catalogue's current record into the work file: FILENAME
// without its trailing blanks (a name of blanks keeps one), FIRSTCARD
// truncated to 16 bits, the segments as stored, and item_noun by the value-file
// letter of segment 1.
void load_work_file_from_record(const SetRecordFields& f);
