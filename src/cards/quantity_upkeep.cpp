#include "cards/quantity_upkeep.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/money.h"
#include "core/progress.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "editions/football_quantity_layout.h"
#include "platform/dos/file_io.h"
#include "platform/table/table.h"

namespace {

using Counts = std::array<int8_t, 5>;

// Counts are 0..9 on screen; anything a damaged file holds is kept within a byte.
int8_t to_count(double value) {
  double t = std::trunc(value);
  if (!(t > -128)) return -128;
  if (t > 127) return 127;
  return static_cast<int8_t>(t);
}

void resolve_counts(int fields[5]) {
  for (int k = 0; k < 5; ++k) fields[k] = fld_ref(kConditionFields[k]);
}

Counts read_counts(const int fields[5]) {
  Counts c{};
  for (int k = 0; k < 5; ++k) c[static_cast<std::size_t>(k)] = to_count(fld_double(fields[k]));
  return c;
}

// False, after showing why, when a count does not fit its field.
bool store_counts(const int fields[5], const Counts& c) {
  for (int k = 0; k < 5; ++k)
    if (!put_field(fields[k], static_cast<double>(c[static_cast<std::size_t>(k)]))) return false;
  return true;
}

bool owns_any(const Counts& c) {
  int sum = 0;
  for (int8_t n : c) sum += n;
  return sum > 0;
}

// Whether the file is there at all. A file that is there but cannot be read
// (a diskette out, access refused) is not taken for absent: that would skip
// the rebuild and leave the owned complete sets without their counts.
bool present(const std::string& dos_name) {
  std::error_code ec;
  return std::filesystem::exists(dos_find_case(dos_resolve(dos_name).host), ec);
}

// ---- complete-sets rebuild ---------------------------------------------------

// PLAYER of every record of the old value table, by record number (entry 0 unused).
std::vector<int32_t> read_old_numbers(const std::string& name) {
  open_or_end(name);
  int player = fld_ref("PLAYER");
  std::vector<int32_t> numbers(static_cast<std::size_t>(tbl_reccount()) + 1, 0);
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    numbers[static_cast<std::size_t>(r)] = to_int32(fld_double(player));
  }
  tbl_close();
  return numbers;
}

std::vector<Counts> read_old_counts(const std::string& name) {
  open_or_end(name);
  int fields[5];
  resolve_counts(fields);
  std::vector<Counts> counts(static_cast<std::size_t>(tbl_reccount()) + 1, Counts{});
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    counts[static_cast<std::size_t>(r)] = read_counts(fields);
  }
  tbl_close();
  return counts;
}

// The first record of the new value table that carries each set number, read
// in one pass instead of a search from record 1 for every owned set.
std::unordered_map<int32_t, int32_t> new_records_by_number(bool by_old_number) {
  int field = fld_ref(by_old_number ? "OLDPLAYER" : "PLAYER");
  std::unordered_map<int32_t, int32_t> first;
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    first.emplace(to_int32(fld_double(field)), r);
  }
  return first;
}

std::string dropped_text(int dropped) {
  return " " + std::to_string(dropped) + (dropped == 1 ? " old set" : " old sets") + " not in new file";
}

// ---- the football edition's layout change ------------------------------------

void append_copy(int from, const int from_fields[5], int32_t recno, int to, const int to_fields[5]) {
  tbl_select(from);
  tbl_go(recno);
  Counts c = read_counts(from_fields);
  tbl_select(to);
  tbl_go(0);
  // The record is appended whatever its counts, so that the numbering of
  // every later card holds.
  (void)store_counts(to_fields, c);
  append_with_retry();
}

// The scratch table is part of the installation; one that was never shipped
// is created rather than asked for without end. A drive that is not ready
// still makes wait_for_file ask for it.
int open_scratch(char drive) {
  std::string name = scratch_name(drive);
  // A failed creation shows at the opening, which asks for the file.
  if (probe_file(name) != 0) (void)tbl_create(name, scratch_fields());
  return open_required(name);
}

// Every record from the first one that moves is kept in the scratch table,
// the tail is cut, and the new layout is appended record by record through
// the shared mapping: a moved record's counts, or a blank record where a run
// of cards was gained. A short old table runs out of records before the
// second run: what it lacks stays blank up to the end of that run.
void change_football_layout(char drive) {
  const int quantity = quantity_slots.table;
  const int32_t last = tbl_reccount();
  const int scratch = open_scratch(drive);
  int scratch_fields_ref[5];
  resolve_counts(scratch_fields_ref);
  if (tbl_reccount() > 0 && tbl_remove_range(1, tbl_reccount()) != 0) refuse_and_end();

  for (int32_t r = kFootballOldShortest; r <= last; ++r)
    append_copy(quantity, quantity_slots.field, r, scratch, scratch_fields_ref);

  // Only once every moved record is safe in the scratch table is the tail cut.
  tbl_select(quantity);
  if (tbl_remove_range(kFootballOldShortest, last) != 0) refuse_and_end();
  const int64_t new_last = std::max<int64_t>(football_new_record(last), kFootballGainedRuns[1].last);
  for (int64_t n = kFootballOldShortest; n <= new_last; ++n) {
    const int64_t old = football_old_record(n);
    if (old == 0 || old > last) {
      tbl_select(quantity);
      append_blank_records(static_cast<int32_t>(n));
    } else {
      append_copy(scratch, scratch_fields_ref, static_cast<int32_t>(old - kFootballOldShortest + 1), quantity,
                  quantity_slots.field);
    }
  }

  tbl_select(scratch);
  tbl_close();
  tbl_select(quantity);
}

}  // namespace

bool work_file_is_complete_sets() {
  return !settings.work.VALFILE[0].empty() && settings.work.VALFILE[0][0] == 'C';
}

void append_blank_records(int32_t last) {
  if (tbl_reccount() >= last) return;
  tbl_go(0);
  while (tbl_reccount() < last) append_with_retry();
}

int rebuild_complete_sets(const Edition& ed) {
  const char drive = settings.data_drive();
  const std::string value_old = value_old_name(ed);
  const std::string quantity_old = on_data_drive(drive, quantity_old_name(ed));
  if (!present(value_old) || !present(quantity_old)) return 0;
  wait_for_file(value_old);
  wait_for_file(quantity_old);
  show_progress(" Rebuilding COMPLETE SETS file...");

  std::vector<int32_t> old_numbers = read_old_numbers(value_old);
  // An old table numbered from 1 in record order is the same numbering as
  // PLAYER; otherwise the new table's OLDPLAYER holds the old numbers.
  const bool by_old_number = old_numbers.size() < 2 || old_numbers[1] != 1;
  std::vector<Counts> old_counts = read_old_counts(quantity_old);

  open_required(value_file_name('C', ed));
  std::unordered_map<int32_t, int32_t> target = new_records_by_number(by_old_number);
  tbl_close();
  open_required(quantity_name(drive, true, ed));
  int fields[5];
  resolve_counts(fields);

  int dropped = 0;
  for (std::size_t r = 1; r < old_counts.size(); ++r) {
    if (!owns_any(old_counts[r])) continue;
    // A quantity record beyond the old value table has no set number at all.
    int32_t number = r < old_numbers.size() ? old_numbers[r] : 0;
    auto found = number > 0 ? target.find(number) : target.end();
    if (found == target.end()) {
      ++dropped;
      continue;
    }
    append_blank_records(found->second);
    tbl_go(found->second);
    if (store_counts(fields, old_counts[r])) write_with_retry(found->second);
  }
  tbl_close();

  // Both old tables must go: while they are there, the next run rebuilds the
  // complete sets again from them, over the counts entered meanwhile.
  remove_with_retry(quantity_old);
  remove_with_retry(value_old);
  if (dropped > 0) show_progress(dropped_text(dropped));
  return dropped;
}

namespace {

// Every card has one value record; the value tables that are not there serve
// no cards.
int64_t value_cards(bool complete_sets, const Edition& ed) {
  int64_t n = 0;
  for (int t = 0; t < (complete_sets ? 1 : ed.value_tables); ++t) {
    const std::string name = value_file_name(complete_sets ? 'C' : static_cast<char>('1' + t), ed);
    if (probe_file(name) == 0) n += table_records(name);
  }
  return n;
}

bool told_of_padding = false;

}  // namespace

int32_t padded_length(double configured, int64_t value_cards, int32_t current, bool* damaged) {
  if (damaged) *damaged = false;
  if (!(configured >= 1)) return 0;
  const double sane = 2.0 * static_cast<double>(std::max<int64_t>(value_cards, current)) + 10000;
  if (configured > sane) {
    if (damaged) *damaged = true;
    return 0;
  }
  return static_cast<int32_t>(configured);
}

int32_t quantity_padding(bool complete_sets, int32_t current, const Edition& ed) {
  const double configured = complete_sets ? settings.CARDCSIZE : settings.CARDSSIZE;
  if (!(configured > current))
    return configured >= 1 ? static_cast<int32_t>(std::min(configured, 2147483647.0)) : 0;
  bool damaged = false;
  const int64_t cards = value_cards(complete_sets, ed);
  const int32_t padded = padded_length(configured, cards, current, &damaged);
  if (damaged && !told_of_padding) {
    told_of_padding = true;
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", configured);
    show_error_box(edition_config_name(ed) + ": " + (complete_sets ? "CARDCSIZE " : "CARDSSIZE ") + number +
                   " is far more than the " + std::to_string(std::max<int64_t>(cards, current)) +
                   " cards there are; the quantity file is not padded.");
  }
  return padded;
}

void fix_quantity_file(bool complete_sets, const Edition& ed) {
  if (quantity_slots.table < 0) return;
  tbl_select(quantity_slots.table);
  if (has_old_football_layout(ed.number, complete_sets, tbl_reccount()))
    change_football_layout(settings.data_drive());
  const int32_t padding = quantity_padding(complete_sets, tbl_reccount(), ed);
  tbl_select(quantity_slots.table);
  append_blank_records(padding);
  tbl_go(tbl_reccount());
}
