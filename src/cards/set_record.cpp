/*
 * Turns a set's catalogue record, or the work file in `settings`, into a SetRecord and decides
 * whether it may be loaded. refused checks, in order, the segment counts, the room in memory, the
 * range of card numbers, then each used segment's value and quantity runs. Table lengths are
 * looked up only when first needed and kept in SetLimits, so a walk over many sets opens each
 * table once. catalogue_set and load_work_file_from_record read the catalogue's current record;
 * work_file_set builds the same shape from settings.
 */
#include "cards/set_record.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "platform/table/table.h"

namespace {

// Both markers are negative, so neither can be mistaken for a real record count cached in
// SetLimits.
constexpr int32_t kUnknown = -2;
constexpr int32_t kNoTable = -1;

// NaN and infinities fail isfinite, so they are never whole; 2.5 fails, while -3.0 passes and is
// refused elsewhere as negative.
bool whole(double v) { return std::isfinite(v) && v == std::trunc(v); }

// A number as the collector would read it in the field ("0", "-1", "0.5").
std::string shown(double v) {
  if (!std::isfinite(v)) return "?";
  char text[64];
  // %.10g shows 3 as "3" and 0.5 as "0.5", without trailing zeros.
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// Indexed by segment; segment 1 gets no prefix in a message.
const char* const kSegmentWords[3] = {"", "segment 2's ", "segment 3's "};

std::string rtrim(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  // An all-blank string has no non-blank character (npos) and becomes empty.
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// A value-file letter names a table only as a digit or a capital letter;
// anything else (a blank, a NUL byte) names none.
bool known_letter(char letter) {
  return (letter >= '0' && letter <= '9') || (letter >= 'A' && letter <= 'Z');
}

int32_t value_records(SetLimits& limits, char letter) {
  // The letter's byte is read as unsigned char so that a byte above 127 still gives a non-negative
  // index; each letter's length is looked up once per SetLimits.
  int32_t& n = limits.value_records[static_cast<unsigned char>(letter)];
  // A value table named by a letter is waited for like every file a set needs.
  if (n == kUnknown) n = known_letter(letter) ? table_records(value_file_name(letter)) : kNoTable;
  return n;
}

int32_t quantity_records(SetLimits& limits, bool complete) {
  int32_t& n = limits.quantity_records[complete ? 1 : 0];
  if (n == kUnknown) {
    // The load pads the quantity table before reading it, so the length that counts is the larger
    // of the stored and padded lengths: 800 stored with CARDSSIZE 1000 gives 1000.
    const int32_t stored = table_records(quantity_name(settings.data_drive(), complete));
    const int32_t padded = quantity_padding(complete, stored);
    n = stored > padded ? stored : padded;
  }
  return n;
}

// Each check below is true when the set is refused, and only then composes
// the reason in `why`: a walk checks every set of the catalogue, and nearly
// all of them pass.

bool bad_count(const StoredSegment& p, int k, std::string& why) {
  // A count of 12 passes; -1 and 0.5 are refused.
  if (whole(p.count) && p.count >= 0) return false;
  const std::string segment = k == 0 ? "" : " of segment " + std::to_string(k + 1);
  why = "card count" + segment + " " + shown(p.count) +
        (!whole(p.count) ? " is not a whole number." : " is negative.");
  return true;
}

// Whether a run of `count` records from `first` lies outside a table of
// `records`, and why.
bool bad_run(double first, int32_t count, int32_t records, const char* what, int k, char letter,
             std::string& why) {
  const bool whole_first = whole(first);
  // The run ends at first+count-1: first 95 with count 10 in a 100-record table ends at 104 and is
  // refused.
  if (whole_first && first >= 1 && first <= records && first + count - 1 <= records) return false;
  const std::string table = letter ? value_file_name(letter) + " value file" : std::string("quantity file");
  const std::string field = std::string(kSegmentWords[k]) + "first " + what + " record " + shown(first);
  if (!whole_first)
    why = field + " is not a record number.";
  else if (first < 1 || first > records)
    why = field + " is outside the " + table + ".";
  else
    why = std::string(kSegmentWords[k]) + what + " records " + shown(first) + " to " +
          shown(first + count - 1) + " run past the " + std::to_string(records) + " records of the " + table +
          ".";
  return true;
}

bool bad_part(const SetRecord& set, int k, SetLimits& limits, std::string& why) {
  const StoredSegment& p = set.stored[k];
  // Already known to be whole and not negative, since refused runs bad_count on every segment
  // first.
  const auto count = static_cast<int32_t>(p.count);
  if (count == 0) return false;
  const int32_t values = value_records(limits, p.letter);
  if (values == kNoTable) {
    why = std::string(kSegmentWords[k]) + "value file letter \"" + std::string(1, p.letter) +
          "\" names no value file.";
    return true;
  }
  // The value run is checked before the quantity run; letter 0 makes the message name the quantity
  // file.
  return bad_run(p.first_value, count, values, "value", k, p.letter, why) ||
         bad_run(p.first_quantity, count, quantity_records(limits, is_complete_sets(set)), "quantity", k, 0,
                 why);
}

bool refused(const SetRecord& set, SetLimits& limits, std::string& why) {
  for (int k = 0; k < 3; ++k)
    if (bad_count(set.stored[k], k, why)) return true;
  // A set without cards addresses nothing: the screens offer only help and leaving.
  const int32_t n = set_cards(set);
  if (n > limits.card_room) {
    why = "has " + std::to_string(n) + " cards; at most " + std::to_string(limits.card_room) +
          " fit in memory.";
    return true;
  }
  // With first card 32760 and 10 cards the last number is 32769, so the set is refused.
  if (!whole(set.first_card) || set.first_card < 0 || set.first_card + n - 1 > 32767) {
    why = "first card number " + shown(set.first_card) + " does not give its cards numbers from 0 to 32767.";
    return true;
  }
  const int used = segments_used(set);
  for (int k = 0; k < used; ++k)
    if (bad_part(set, k, limits, why)) return true;
  return false;
}

}  // namespace

SetLimits::SetLimits() {
  for (int32_t& n : value_records) n = kUnknown;
  quantity_records[0] = quantity_records[1] = kUnknown;
}

SetLimits set_limits(bool fills_card_table) {
  SetLimits limits;
  // Entry 0 of the card table is not used, so a table of size S holds S-1 cards; a check that does
  // not fill the table has no limit on room.
  limits.card_room = !fills_card_table ? INT32_MAX : card_table.size > 1 ? card_table.size - 1 : 0;
  return limits;
}

int segments_used(const SetRecord& set) {
  // Written as !(count > 0) so that a NaN count also leaves segment 2 out.
  if (!(set.stored[1].count > 0)) return 1;
  return set.stored[2].count > 0 ? 3 : 2;
}

int set_segments(const SetRecord& set, SetSegment out[3]) {
  const int used = segments_used(set);
  for (int k = 0; k < used; ++k) {
    const StoredSegment& p = set.stored[k];
    out[k] = SetSegment{p.letter, to_int32(p.first_value), to_int32(p.first_quantity), to_int32(p.count)};
  }
  return used;
}

int32_t set_cards(const SetRecord& set) {
  int64_t n = 0;
  const int used = segments_used(set);
  for (int k = 0; k < used; ++k) {
    // A damaged count makes the whole set count as having no cards.
    if (!whole(set.stored[k].count) || set.stored[k].count < 0) return 0;
    n += to_int32(set.stored[k].count);
  }
  // Summed in 64 bits and held at INT32_MAX rather than wrapping.
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool is_complete_sets(const SetRecord& set) { return set.stored[0].letter == 'C'; }

std::string set_refusal(const SetRecord& set, SetLimits& limits) {
  std::string why;
  // An accepted set returns the empty reason.
  if (!refused(set, limits, why)) return why;
  return (set.name.empty() ? std::string("The set") : set.name) + ": " + why;
}

SetRecord work_file_set() {
  SetRecord set;
  set.name = settings.work.FILENAME;
  set.first_card = settings.work.FIRSTCARD;
  for (int k = 0; k < 3; ++k) {
    const std::string& v = settings.work.VALFILE[k];
    set.stored[k] = StoredSegment{v.empty() ? ' ' : v[0], settings.work.BEG_NO[k], settings.work.BEG_CARDS[k],
                                  settings.work.NO_CARDS[k]};
  }
  return set;
}

SetRecordFields set_record_fields() {
  SetRecordFields f;
  f.name = fld_ref("FILENAME");
  f.firstcard = fld_ref("FIRSTCARD");
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    f.valfil[k] = fld_ref("SETVALFIL" + n);
    f.beg[k] = fld_ref("SETBEG" + n);
    f.begcrd[k] = fld_ref("SETBEGCRD" + n);
    f.nocard[k] = fld_ref("SETNOCARD" + n);
  }
  return f;
}

SetRecord catalogue_set(const SetRecordFields& f, bool with_name) {
  SetRecord set;
  if (with_name) set.name = rtrim(fld_str(f.name));
  set.first_card = fld_double(f.firstcard);
  for (int k = 0; k < 3; ++k) {
    StoredSegment& p = set.stored[k];
    // The count is read before the test because whether this segment is used depends on its own
    // count.
    p.count = fld_double(f.nocard[k]);
    // The other fields of a segment the rule leaves out are never looked at.
    if (k > 0 && segments_used(set) <= k) continue;
    const std::string letter = fld_str(f.valfil[k]);
    p.letter = letter.empty() ? ' ' : letter[0];
    p.first_value = fld_double(f.beg[k]);
    p.first_quantity = fld_double(f.begcrd[k]);
  }
  return set;
}

void load_work_file_from_record(const SetRecordFields& f) {
  // Into the settings' own strings, which keep their room from set to set.
  std::string& name = settings.work.FILENAME;
  fld_get(f.name, &name);
  const std::size_t end = name.find_last_not_of(' ');
  // Trailing blanks are removed; an all-blank name keeps a single blank, while an empty one stays
  // empty.
  name.resize(end == std::string::npos ? (name.empty() ? 0 : 1) : end + 1);
  settings.work.FIRSTCARD = to_int16(fld_double(f.firstcard));
  for (int k = 0; k < 3; ++k) {
    fld_get(f.valfil[k], &settings.work.VALFILE[k]);
    settings.work.BEG_NO[k] = fld_double(f.beg[k]);
    settings.work.BEG_CARDS[k] = fld_double(f.begcrd[k]);
    settings.work.NO_CARDS[k] = fld_double(f.nocard[k]);
  }
  // The item noun follows VALFILE1, so it is set only after all three letters are read.
  settings.item_noun = item_noun_for(settings.work.VALFILE[0]);
}
