#include "maintenance/update_all_data_files.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "cards/set_record.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/personal_totals.h"
#include "core/progress.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "platform/table/dbf_bulk_read.h"
#include "platform/table/dbf_bulk_write.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

UpdateRun update_run;

namespace {

constexpr int kProgressWidth = 48;
constexpr int kProgressColumn = 15;
constexpr int kBarWidth = 30;
// Redrawing for every set would make a large catalogue wait on the terminal;
// the progress lines follow the walk at this pace instead.
constexpr auto kRedrawInterval = std::chrono::milliseconds(40);
// Reading the clock costs more than passing a set without copies, so it is
// read at every 16th set only.
constexpr int64_t kClockEvery = 16;

// ---- personal file ------------------------------------------------------------

// The personal file summed as the editor sums it when it is left.
PersonalTotals total_personal_file() {
  open_required(personal_name());
  const PersonalTotals sum = add_up_personal_file();
  tbl_close();
  return sum;
}

// ---- progress -------------------------------------------------------------------

struct Progress {
  int64_t total = 0;
  std::chrono::steady_clock::time_point last{};
  bool drawn = false;
};

// Row 2 of the window: a bar of how far through the catalogue the walk is,
// then "k of n".
void draw_bar(int64_t done, int64_t total) {
  int64_t filled = total > 0 ? done * kBarWidth / total : kBarWidth;
  std::string bar(static_cast<std::size_t>(kBarWidth), static_cast<char>(176));
  for (int64_t i = 0; i < filled && i < kBarWidth; ++i)
    bar[static_cast<std::size_t>(i)] = static_cast<char>(219);
  char count[32];
  std::snprintf(count, sizeof count, " %lld of %lld", static_cast<long long>(done),
                static_cast<long long>(total));
  std::string line = bar + count;
  line.resize(static_cast<std::size_t>(kProgressWidth - 2), ' ');
  wn_puts(progress_window, 2, 2, line);
}

// Whether the walk's progress lines are due: the first and last set always,
// others once the redraw interval has passed.
bool progress_due(Progress& p, int64_t k) {
  if (p.drawn && k != p.total && k % kClockEvery != 0) return false;
  auto now = std::chrono::steady_clock::now();
  if (p.drawn && k != p.total && now - p.last < kRedrawInterval) return false;
  p.drawn = true;
  p.last = now;
  return true;
}

// The message line (row 1) with the set's name; the rest of the row is blanked.
void show_set_line(const std::string& name, const char* what) {
  std::string line = " Reading " + name + what;
  if (line.size() > 127) line.resize(127);
  show_progress(line);
}

// ---- one catalogue record -------------------------------------------------------

// The numbers of a catalogue record the walk reads, in this order.
enum CatalogNumber {
  kFirstCard = 0,
  kSetCards = 1,     // SETNOCARD1..3
  kFirstValue = 4,   // SETBEG1..3
  kFirstCount = 7,   // SETBEGCRD1..3
  kTotalValue = 10,  // the totals the update rewrites
  kTotalCards = 11,
  kCatalogNumbers = 12
};

// The record's set description, and the totals the update rewrites.
struct CatalogFields {
  SetRecordFields set;
  int value = -1, cards = -1;
  int numbers[kCatalogNumbers] = {};
  int letters[3] = {-1, -1, -1};  // SETVALFIL1..3
  int totals[2] = {-1, -1};       // TOTALVALUE, TOTALCARDS
};

CatalogFields resolve_catalog() {
  CatalogFields f;
  f.set = set_record_fields();
  f.value = fld_ref("TOTALVALUE");
  f.cards = fld_ref("TOTALCARDS");
  f.numbers[kFirstCard] = f.set.firstcard;
  for (int k = 0; k < 3; ++k) {
    f.numbers[kSetCards + k] = f.set.nocard[k];
    f.numbers[kFirstValue + k] = f.set.beg[k];
    f.numbers[kFirstCount + k] = f.set.begcrd[k];
    f.letters[k] = f.set.valfil[k];
  }
  f.numbers[kTotalValue] = f.totals[0] = f.value;
  f.numbers[kTotalCards] = f.totals[1] = f.cards;
  return f;
}

// The set a catalogue record describes, from its numbers and letters read
// in bulk, as catalogue_set reads it from the record (without the name: the
// walk names only the sets it shows or refuses).
SetRecord set_of_record(const double* row, const char* letters) {
  SetRecord set;
  set.first_card = row[kFirstCard];
  for (int k = 0; k < 3; ++k) {
    StoredSegment& p = set.stored[k];
    p.count = row[kSetCards + k];
    // The other fields of a segment the rule leaves out are never looked at.
    if (k > 0 && segments_used(set) <= k) continue;
    p.letter = letters[k];
    p.first_value = row[kFirstValue + k];
    p.first_quantity = row[kFirstCount + k];
  }
  return set;
}

// Catalogue records read at a time; their changed totals are stored together
// before the next run is read.
constexpr int32_t kCatalogRun = 1024;

// One run of catalogue records as read, and the totals that changed in it.
struct CatalogRun {
  std::vector<double> numbers = std::vector<double>(static_cast<std::size_t>(kCatalogRun) * kCatalogNumbers);
  std::vector<char> letters = std::vector<char>(static_cast<std::size_t>(kCatalogRun) * 3);
  std::vector<int32_t> changed;  // records whose totals change, ascending
  std::vector<double> totals;    // their new value and cards
};

// The quantity tables stay open for the whole walk: the regular one from the
// first regular set on, the complete-sets one only around its own entry,
// because the rebuild rewrites it through a handle of its own.
struct QuantityTable {
  int ref = -1;
  int field[kConditions] = {-1, -1, -1, -1, -1};
  // The first record from `searched_from` on that may hold a count: no
  // record between them does, so every set lying there holds no copies.
  int32_t searched_from = 0, next_held = 0;
  // Every count is one character wide (the program's own tables): the
  // counts are read as digits, without numbers in between.
  bool digits = false;
};

// Opens the regular or the complete-sets quantity table and pads it to the
// configured length. Named by the set being worked on, not by the work file:
// a regular set passed without loading it into the work file must not
// find the complete-sets table that an earlier set left there.
QuantityTable open_quantity_table(bool complete) {
  QuantityTable q;
  q.ref = open_required(quantity_name(settings.data_drive(), complete));
  q.digits = true;
  for (int k = 0; k < kConditions; ++k) {
    q.field[k] = fld_ref(kConditionFields[k]);
    q.digits = q.digits && fld_width(q.field[k]) == 1;
  }
  quantity_slots.table = q.ref;
  for (int k = 0; k < kConditions; ++k) quantity_slots.field[k] = q.field[k];
  fix_quantity_file(complete);
  quantity_slots = QuantitySlots{};
  return q;
}

void close_table(int& ref) {
  if (ref < 0) return;
  tbl_select(ref);
  tbl_close();
  ref = -1;
}

// Whether records first..first+count-1 of the selected quantity table hold
// no copies (records before the first and past the end read blank). The next
// record that may hold one is looked for only when the run starts outside
// the stretch already known to hold none, so the catalogue's sets, which lie
// along the table one after the other, are passed in one scan of it.
bool run_holds_none(QuantityTable& q, int32_t first, int32_t count) {
  if (first < 1) return true;
  const int64_t last = std::min<int64_t>(int64_t{first} + count - 1, tbl_reccount());
  if (last < first) return true;
  if (first < q.searched_from || first > q.next_held) {
    q.next_held = tbl_next_held(first, q.field, kConditions);
    q.searched_from = first;
    if (q.next_held < 0) return false;  // reported; the counts are read as they are
  }
  return q.next_held > last;
}

// Whether every count of the set's segments is blank or zero, told from the
// bytes without parsing them (most sets hold no copies); such a set's
// records are counted as read.
bool counts_all_zero(QuantityTable& q, const SetSegment* seg, int used) {
  tbl_select(q.ref);
  for (int s = 0; s < used; ++s)
    if (!run_holds_none(q, seg[s].first_quantity, seg[s].count)) return false;
  for (int s = 0; s < used; ++s) update_run.quantity_records += std::max<int32_t>(0, seg[s].count);
  return true;
}

// Counts into entries 1..N, each segment read in bulk; records past the end
// of the table count as blank. Returns the number of copies, and tells in
// *any_positive whether some count is above 0 (a set of foreign negative
// counts can hold priced copies and still sum to 0). A set whose counts are
// all blank or zero leaves the card table alone (nothing reads it then).
int64_t read_quantities(QuantityTable& q, const SetSegment* seg, int used, bool* any_positive) {
  *any_positive = false;
  if (counts_all_zero(q, seg, used)) return 0;
  static std::vector<double> counts;
  int64_t copies = 0;
  int i = 1;
  for (int s = 0; s < used; ++s) {
    const int32_t n = seg[s].count > 0 ? seg[s].count : 0;
    counts.resize(static_cast<std::size_t>(n) * kConditions);
    int32_t got = seg[s].first_quantity >= 1
                      ? tbl_read_numbers(seg[s].first_quantity, n, q.field, kConditions, counts.data())
                      : 0;
    if (got < 0) got = 0;
    update_run.quantity_records += got;
    for (int32_t c = 0; c < n; ++c, ++i) {
      CardEntry& e = card_table[i];
      if (c >= got) {
        std::memset(e.quantity, 0, sizeof e.quantity);
        continue;
      }
      const double* row = counts.data() + static_cast<std::size_t>(c) * kConditions;
      if (row[0] == 0 && row[1] == 0 && row[2] == 0 && row[3] == 0 && row[4] == 0) {  // most cards
        std::memset(e.quantity, 0, sizeof e.quantity);
        continue;
      }
      for (int k = 0; k < kConditions; ++k) {
        e.quantity[k] = to_count(row[k]);
        copies += e.quantity[k];
        *any_positive |= e.quantity[k] > 0;
      }
    }
  }
  return copies;
}

// The value tables are opened on first use and kept until the walk ends:
// one handle for each letter and segment number. A value table holds every
// set's first segment, then the later ones, so each handle follows one of
// those stretches forward and reads it ahead, apart from the others.
struct ValueTables {
  int ref[256][3];
  int base[256];
  ValueTables() {
    for (auto& r : ref) r[0] = r[1] = r[2] = -1;
    for (int& b : base) b = -1;
  }
  void select(char letter, int segment = 0) {
    auto l = static_cast<unsigned char>(letter);
    int& r = ref[l][segment];
    if (r < 0) {
      r = open_required(value_file_name(letter));
      base[l] = fld_ref("BASE");
    }
    tbl_select(r);
  }
  void close_all() {
    for (auto& r : ref)
      for (int& handle : r) close_table(handle);
  }
};

// Each segment's values read in bulk, just the segment's records: the sets
// that hold copies lie scattered over the value tables.
void read_values(ValueTables& v, const SetSegment* seg, int used) {
  static std::vector<double> values;
  int i = 1;
  for (int s = 0; s < used; ++s) {
    v.select(seg[s].letter);
    const int base = v.base[static_cast<unsigned char>(seg[s].letter)];
    const int32_t n = std::max<int32_t>(seg[s].count, 0);
    values.resize(static_cast<std::size_t>(n));
    int32_t got =
        seg[s].first_value >= 1 ? tbl_read_numbers(seg[s].first_value, n, &base, 1, values.data()) : 0;
    if (got < 0) got = 0;
    update_run.value_records += got;
    // A segment running past its table has blank values.
    for (int32_t c = 0; c < n; ++c, ++i)
      card_table[i].base_value = c < got ? to_int32(values[static_cast<std::size_t>(c)]) : 0;
  }
}

// The one-copy values of a base value in each condition (one_copy_value),
// kept for the next card of the same value: a catalogue prices its cards at
// a few hundred distinct values, and a dense collection prices half a
// million copies.
struct CopyValues {
  bool known = false;
  int32_t base = 0;
  int64_t cents[kConditions] = {};
};
constexpr std::size_t kKeptValues = 1024;

// The working room of the sums, kept from set to set.
struct SumBuffers {
  std::vector<CopyValues> values = std::vector<CopyValues>(kKeptValues);
  std::vector<int32_t> at;            // places of the cards that may hold copies
  std::vector<double> counts;         // their five counts
  std::vector<int32_t> priced;        // places of those that hold some, segment after segment
  std::vector<int8_t> copies;         // their counts as the card table holds them
  std::vector<double> bases;          // their base values
  int32_t priced_end[3] = {0, 0, 0};  // where each segment's places end in `priced`
};

// A segment's copies counted straight from its quantity records: the records
// that hold something are picked out of the run, and those holding copies
// are kept in `b` for pricing. A segment that cannot be read counts as
// blank, as the card table reads it.
int64_t count_segment(QuantityTable& q, const SetSegment& g, int segment, SumBuffers& b) {
  int64_t copies = 0;
  const int32_t n = std::max<int32_t>(g.count, 0);
  const int32_t found = n > 0 && g.first_quantity >= 1 ? n : 0;
  // One-character counts are read as digits straight into `copies`, after
  // the records kept so far, and the records that hold copies are moved up
  // over those that do not in the same buffer: a second buffer read back at
  // once made every record wait on the bytes just written.
  std::size_t kept = b.priced.size();
  const std::size_t from = kept;
  b.at.resize(static_cast<std::size_t>(found));
  b.copies.resize((kept + static_cast<std::size_t>(found)) * kConditions);
  if (!q.digits) b.counts.resize(static_cast<std::size_t>(found) * kConditions);
  int32_t held = 0;
  if (found > 0) {
    update_run.quantity_records +=
        std::max<int32_t>(0, std::min<int32_t>(n, tbl_reccount() - g.first_quantity + 1));
    held = q.digits ? tbl_read_held_digits(g.first_quantity, n, q.field, kConditions, b.at.data(),
                                           b.copies.data() + from * kConditions)
                    : tbl_read_held(g.first_quantity, n, q.field, kConditions, b.at.data(), b.counts.data());
    held = std::max(0, held);
  }
  // Every held record is put in place and kept only when it holds copies,
  // without a branch on which (a coin toss in a set partly held). A
  // record's counts are summed before they are moved, and not read back
  // after: a read of bytes just stored in pieces waits for the stores.
  b.priced.resize(kept + static_cast<std::size_t>(held));
  for (int32_t j = 0; j < held; ++j) {
    int8_t* c = b.copies.data() + kept * kConditions;
    int8_t wide[kConditions];
    const int8_t* counts = wide;
    if (q.digits) {
      counts = b.copies.data() + (from + static_cast<std::size_t>(j)) * kConditions;
    } else {
      const double* row = b.counts.data() + static_cast<std::size_t>(j) * kConditions;
      // Wider fields: a count of 0 to 9 is itself; anything else is read as
      // the card table reads it.
      for (int k = 0; k < kConditions; ++k)
        wide[k] = row[k] >= 0 && row[k] < 10 ? static_cast<int8_t>(row[k]) : to_count(row[k]);
    }
    int positive = 0;
    for (int k = 0; k < kConditions; ++k) {
      copies += counts[k];
      positive |= counts[k] > 0 ? 1 : 0;
    }
    // In place: a record moves up only past records dropped before it.
    std::memmove(c, counts, kConditions);
    b.priced[kept] = b.at[static_cast<std::size_t>(j)];
    kept += static_cast<std::size_t>(positive);  // nothing to price otherwise
  }
  b.priced.resize(kept);
  b.copies.resize(kept * kConditions);
  b.priced_end[segment] = static_cast<int32_t>(b.priced.size());
  return copies;
}

const CopyValues& copy_values(SumBuffers& b, int32_t base) {
  CopyValues& v = b.values[static_cast<uint32_t>(base) % kKeptValues];
  if (!v.known || v.base != base) {
    v.known = true;
    v.base = base;
    for (int k = 0; k < kConditions; ++k) v.cents[k] = one_copy_value(base, k);
  }
  return v;
}

// The value of one card's copies by the rule of card_value: only
// conditions with a count above 0 are priced, without a branch on which.
int64_t copies_value(const CopyValues& v, const int8_t* copies) {
  int64_t cents = 0;
  for (int k = 0; k < kConditions; ++k) cents += v.cents[k] * std::max<int8_t>(copies[k], 0);
  return cents;
}

// The value of the copies count_segment kept, segment by segment: only their
// value records are read. The same sums the card table gives (card_value);
// values that cannot be read count as blank.
int64_t price_segments(ValueTables& v, const SetSegment* seg, int used, SumBuffers& b) {
  int64_t cents = 0;
  b.bases.resize(b.priced.size());
  int32_t from = 0;
  for (int s = 0; s < used; ++s) {
    const int32_t m = b.priced_end[s] - from;
    if (m <= 0) continue;
    v.select(seg[s].letter, s);
    const int base = v.base[static_cast<unsigned char>(seg[s].letter)];
    const auto at = static_cast<std::size_t>(from);
    if (tbl_read_numbers_at(seg[s].first_value, b.priced.data() + at, m, &base, 1, b.bases.data() + at) ==
        m) {
      update_run.value_records += seg[s].count;  // the run's records are read, if not all parsed
      for (std::size_t j = at; j < at + static_cast<std::size_t>(m); ++j)
        cents += copies_value(copy_values(b, to_int32(b.bases[j])), b.copies.data() + j * kConditions);
    }
    from = b.priced_end[s];
  }
  return cents;
}

struct Walk {
  int catalog = -1;
  CatalogFields fields;
  CatalogRun run;
  QuantityTable regular, complete;
  ValueTables values;
  Progress progress;
  SetLimits limits = set_limits();
  SumBuffers buffers;
};

// Positions the catalogue on the set's record, for what the bulk read does
// not hold (its name, the work file).
void select_record(Walk& w, int32_t recno) {
  tbl_select(w.catalog);
  if (tbl_recno() != recno) tbl_go(recno);
}

void refuse_set(Walk& w, int32_t recno) {
  select_record(w, recno);
  // Named again in full: the walk reads names only where it needs them.
  const std::string why = set_refusal(catalogue_set(w.fields.set), w.limits);
  if (update_run.sets_refused++ == 0) update_run.first_refused = why;
}

// The set's totals stored; the record is written only when they change (a
// second update, or one after a value update that left a set's values alone,
// writes nothing for it). Changed totals wait for the end of the run of
// records read with them (store_changed_totals).
void store_totals(Walk& w, int32_t recno, const double* row, double cents, double copies) {
  ++update_run.sets_rewritten;
  if (row[kTotalValue] == cents && row[kTotalCards] == copies) return;
  w.run.changed.push_back(recno);
  w.run.totals.push_back(cents);
  w.run.totals.push_back(copies);
}

// A set without copies is worth nothing: totals left from copies that have
// since gone back to 0 are cleared, and a record already right is not written.
void clear_stale_totals(Walk& w, int32_t recno, const double* row) {
  if (row[kTotalValue] != 0 || row[kTotalCards] != 0) store_totals(w, recno, row, 0, 0);
}

// The run's changed totals written: consecutive changed records with one
// write each, every record whole, a failed write shown and repeated. Totals
// that do not fit their fields are shown and their records keep theirs.
void store_changed_totals(Walk& w) {
  CatalogRun& run = w.run;
  if (run.changed.empty()) return;
  tbl_select(w.catalog);
  const auto n = static_cast<int32_t>(run.changed.size());
  const std::vector<UnfitNumber> unfit = store_with_retry(
      [&](std::vector<UnfitNumber>* left) {
        return tbl_store_fields_at(run.changed.data(), n, w.fields.totals, 2, run.totals.data(), nullptr,
                                   left);
      },
      w.fields.totals);
  update_run.records_written += n - static_cast<int64_t>(unfit.size());
  run.changed.clear();
  run.totals.clear();
}

// A regular set whose counts are all blank or zero, told from its segments
// alone: nothing more of its record is read.
bool passes_without_copies(Walk& w, const SetSegment* seg, int used) {
  if (w.regular.ref < 0) w.regular = open_quantity_table(false);
  return counts_all_zero(w.regular, seg, used);
}

// A regular set's totals summed from its tables, without the card table.
void update_regular_set(Walk& w, int32_t recno, const double* row, const SetSegment* seg, int used,
                        bool due) {
  if (w.regular.ref < 0) w.regular = open_quantity_table(false);
  tbl_select(w.regular.ref);
  SumBuffers& b = w.buffers;
  b.priced.clear();
  b.copies.clear();
  int64_t copies = 0;
  for (int s = 0; s < used; ++s) copies += count_segment(w.regular, seg[s], s, b);
  // Totals as the set's save stores them: the copies summed, negative counts
  // included, and the value of the positive ones, even where a negative
  // count a foreign tool wrote brings the copies to 0 or below.
  if (copies == 0 && b.priced.empty()) {
    clear_stale_totals(w, recno, row);
    return;
  }
  if (due) show_set_line(settings.work.FILENAME, " values...    ");
  const int64_t cents = price_segments(w.values, seg, used, b);
  store_totals(w, recno, row, static_cast<double>(cents), static_cast<double>(copies));
}

// One catalogue record (`row` and `letters` as read in bulk): its counts,
// and where it holds copies its values and new totals.
void update_set(Walk& w, int64_t k, int32_t recno, const double* row, const char* letters) {
  const SetRecord set = set_of_record(row, letters);
  // A set whose numbers do not hold cannot be totalled correctly: it keeps
  // its totals, and the collector is told.
  if (!set_refusal(set, w.limits).empty()) {
    refuse_set(w, recno);
    return;
  }
  SetSegment seg[3];
  const int used = set_segments(set, seg);
  const bool complete = is_complete_sets(set);
  const bool due = progress_due(w.progress, k);
  if (!due && !complete) {
    if (passes_without_copies(w, seg, used))
      clear_stale_totals(w, recno, row);
    else
      update_regular_set(w, recno, row, seg, used, false);
    return;
  }
  // The record becomes the work file, so that the rebuild and the progress
  // lines see the set as the screens do.
  select_record(w, recno);
  load_work_file_from_record(w.fields.set);
  if (due) {
    ++update_run.progress_draws;
    show_set_line(settings.work.FILENAME, " quantities...");
    draw_bar(k, w.progress.total);
  }
  if (!complete) {
    update_regular_set(w, recno, row, seg, used, due);
    return;
  }
  // Padded before the rebuild, so that every record the new numbering
  // names is there to receive its counts.
  close_table(w.complete.ref);
  w.complete = open_quantity_table(true);
  close_table(w.complete.ref);
  rebuild_complete_sets();
  w.complete = open_quantity_table(true);
  bool any_positive = false;
  const int64_t copies = read_quantities(w.complete, seg, used, &any_positive);
  close_table(w.complete.ref);
  if (copies != 0 || any_positive) {  // as for a regular set
    if (due) show_set_line(settings.work.FILENAME, " values...    ");
    read_values(w.values, seg, used);
    store_totals(w, recno, row, set_totals().value, static_cast<double>(copies));
  } else {
    clear_stale_totals(w, recno, row);
  }
}

// The catalogue read a run of records at a time, numbers and letters in
// bulk; each run's changed totals are written before the next is read.
void update_catalog() {
  Walk w;
  w.catalog = open_required(catalog_name(settings.data_drive()));
  w.fields = resolve_catalog();
  const int32_t records = tbl_reccount();
  w.progress.total = records;
  CatalogRun& run = w.run;
  int64_t k = 0;
  for (int32_t first = 1; first <= records; first += kCatalogRun) {
    tbl_select(w.catalog);
    const int32_t n =
        tbl_read_numbers(first, kCatalogRun, w.fields.numbers, kCatalogNumbers, run.numbers.data());
    // A catalogue that cannot be read on (reported) ends the walk there.
    if (n <= 0 || tbl_read_letters(first, n, w.fields.letters, 3, run.letters.data()) != n) break;
    for (int32_t r = 0; r < n; ++r) {
      ++update_run.sets;
      update_set(w, ++k, first + r, run.numbers.data() + static_cast<std::size_t>(r) * kCatalogNumbers,
                 run.letters.data() + static_cast<std::size_t>(r) * 3);
    }
    store_changed_totals(w);
  }
  close_table(w.regular.ref);
  close_table(w.complete.ref);
  w.values.close_all();
  close_table(w.catalog);
}

}  // namespace

void update_all_data_files() {
  update_run = UpdateRun{};
  {
    // The walk loads every catalogue record into the work-file settings; the
    // collector's own work file comes back afterwards (or before the settings
    // are stored, should the terminal be lost meanwhile), so that the
    // settings still describe the set he chose.
    const WorkFileKeeper keeper;
    close_main_header();
    open_progress_window(kProgressWidth, kProgressColumn);
    show_progress(" Reading PERSONAL FILE...");
    store_personal_totals(total_personal_file());
    update_catalog();
    close_progress_window();
  }
  draw_main_header();
  if (update_run.sets_refused > 0) {
    std::string text = update_run.first_refused + " The set keeps its old totals.";
    if (update_run.sets_refused > 1)
      text += " " + std::to_string(update_run.sets_refused - 1) + " more sets were refused and keep theirs.";
    show_error_box(text);
  }
}
