#include "maintenance/quantity_upkeep.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "cards/data_files.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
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

void store_counts(const int fields[5], const Counts& c) {
  for (int k = 0; k < 5; ++k) fld_replace(fields[k], static_cast<double>(c[static_cast<std::size_t>(k)]));
}

bool owns_any(const Counts& c) {
  int sum = 0;
  for (int8_t n : c) sum += n;
  return sum > 0;
}

int open_or_end(const std::string& name) {
  int ref = tbl_open(name);
  if (ref < 0) refuse_and_end();
  return ref;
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

// The old football quantity table lacks the records of two runs of cards the
// catalogue gained: eleven in front of old record 18496 and 38 in front of old
// record 21645. Tables of an old length get them inserted once.
constexpr int32_t kFirstMoved = 18496;
constexpr int32_t kLongestOld = 25134;
constexpr int32_t kFirstRunEnd = 18506;
constexpr int32_t kCopiedRunEnd = 21655;
constexpr int32_t kSecondRunEnd = 21693;

void append_copy(int from, const int from_fields[5], int32_t recno, int to, const int to_fields[5]) {
  tbl_select(from);
  tbl_go(recno);
  Counts c = read_counts(from_fields);
  tbl_select(to);
  tbl_go(0);
  store_counts(to_fields, c);
  write_with_retry(0);
}

// The scratch table is part of the installation; one that was never shipped
// is created rather than asked for without end. A drive that is not ready
// still makes wait_for_file ask for it.
int open_scratch(char drive) {
  std::string name = scratch_name(drive);
  if (probe_file(name) != 0) tbl_create(name, scratch_fields());
  return open_required(name);
}

void change_football_layout(char drive) {
  const int quantity = quantity_slots.table;
  const int32_t last = tbl_reccount();
  const int scratch = open_scratch(drive);
  int scratch_fields_ref[5];
  resolve_counts(scratch_fields_ref);
  if (tbl_reccount() > 0 && tbl_remove_range(1, tbl_reccount()) != 0) refuse_and_end();

  for (int32_t r = kFirstMoved; r <= last; ++r)
    append_copy(quantity, quantity_slots.field, r, scratch, scratch_fields_ref);
  tbl_select(scratch);
  const int32_t saved = tbl_reccount();

  // Only once every moved record is safe in the scratch table is the tail cut.
  tbl_select(quantity);
  if (tbl_remove_range(kFirstMoved, last) != 0) refuse_and_end();
  append_blank_records(kFirstRunEnd);
  int32_t s = 1;
  for (; s <= saved && tbl_reccount() < kCopiedRunEnd; ++s)
    append_copy(scratch, scratch_fields_ref, s, quantity, quantity_slots.field);
  // A short old table has run out of records here: the rest of the first
  // run stays blank, like the second run.
  tbl_select(quantity);
  append_blank_records(kSecondRunEnd);
  for (; s <= saved; ++s) append_copy(scratch, scratch_fields_ref, s, quantity, quantity_slots.field);

  tbl_select(scratch);
  tbl_close();
  tbl_select(quantity);
}

}  // namespace

bool work_file_is_complete_sets() { return !settings.VALFILE[0].empty() && settings.VALFILE[0][0] == 'C'; }

void append_blank_records(int32_t last) {
  if (tbl_reccount() >= last) return;
  tbl_go(0);
  while (tbl_reccount() < last) write_with_retry(0);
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
    store_counts(fields, old_counts[r]);
    write_with_retry(found->second);
  }
  tbl_close();

  // Both old tables must go: while they are there, the next run rebuilds the
  // complete sets again from them, over the counts entered meanwhile.
  remove_with_retry(quantity_old);
  remove_with_retry(value_old);
  if (dropped > 0) show_progress(dropped_text(dropped));
  return dropped;
}

void fix_quantity_file(const Edition& ed) {
  if (quantity_slots.table < 0) return;
  tbl_select(quantity_slots.table);
  const bool complete = work_file_is_complete_sets();
  const int32_t last = tbl_reccount();
  if (ed.number == 2 && !complete && last >= kFirstMoved && last <= kLongestOld)
    change_football_layout(settings.data_drive());
  append_blank_records(complete ? settings.CARDCSIZE : to_int32(settings.CARDSSIZE));
  tbl_go(tbl_reccount());
}
