#include "cards/card_table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "platform/table/table.h"

CardTableIo card_table_io;

CheckedSet checked_set;

namespace {

std::string_view trimmed(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string rtrim(std::string_view s) { return std::string(trimmed(s)); }

// Each segment is positioned once and then walked one record at a time, so
// that every record of the set is read exactly once.
void read_values(const SetSegment* seg, int used, int32_t* player_record) {
  int i = 1;
  for (int s = 0; s < used; ++s) {
    open_required(value_file_name(seg[s].letter));
    int player = fld_ref("PLAYER");
    int base = fld_ref("BASE");
    for (int32_t c = 0; c < seg[s].count; ++c, ++i) {
      if (c == 0 ? tbl_go(seg[s].first_value) : tbl_skip(1)) {
        // Checked to lie inside its table; a table shortened since reads blank.
        player_record[i] = 0;
        card_table[i].base_value = 0;
        continue;
      }
      ++card_table_io.records_read;
      player_record[i] = to_int32(fld_double(player));
      card_table[i].base_value = to_int32(fld_double(base));
    }
    tbl_close();
  }
}

void read_names(int n, const int32_t* player_record) {
  open_required(work_file_is_complete_sets() ? set_name_table_name() : player_table_name());
  int fname = fld_ref("FNAME");
  int lname = fld_ref("LNAME");
  int scardno = fld_ref("SCARDNO");
  for (int i = 1; i <= n; ++i) {
    std::string name;
    // A number outside the name table names nobody: the card shows no name.
    if (player_record[i] >= 1 && tbl_go(player_record[i]) == kTblOk) {
      ++card_table_io.records_read;
      name = display_name(fld_str(scardno), fld_str(fname), fld_str(lname));
    }
    std::memset(card_table[i].display_name, 0, sizeof card_table[i].display_name);
    std::memcpy(card_table[i].display_name, name.data(), name.size());
  }
  tbl_close();
}

void open_quantity_table() {
  const std::string name = quantity_name(settings.data_drive(), work_file_is_complete_sets());
  quantity_slots.table = open_required(name);
  for (int k = 0; k < kConditions; ++k) quantity_slots.field[k] = fld_ref(kConditionFields[k]);
}

void read_quantities(const SetSegment* seg, int used) {
  int i = 1;
  for (int s = 0; s < used; ++s) {
    for (int32_t c = 0; c < seg[s].count; ++c, ++i) {
      CardEntry& e = card_table[i];
      if (c == 0 ? tbl_go(seg[s].first_quantity) : tbl_skip(1)) {
        std::memset(e.quantity, 0, sizeof e.quantity);
        continue;
      }
      ++card_table_io.records_read;
      for (int k = 0; k < kConditions; ++k) e.quantity[k] = to_count(fld_double(quantity_slots.field[k]));
    }
  }
}

// Whether quantity record r lies inside the checked set's own records.
bool inside_checked_set(int32_t r) {
  bool inside = false;
  for (int s = 0; checked_set.sound && s < checked_set.used; ++s) {
    const SetSegment& g = checked_set.seg[s];
    inside = inside || (r >= g.first_quantity && int64_t{r} < int64_t{g.first_quantity} + g.count);
  }
  return inside;
}

void refuse_outside(int32_t r) {
  show_error_box(tbl_name() + ": record " + std::to_string(r) +
                 " is not one of the current set's; nothing was written.");
}

// Each segment's records stored in bulk: a card's record is its five counts
// in an otherwise blank record (no deletion mark is copied along), and only
// the records whose bytes change are written, each run of consecutive ones
// with one write. The file ends as if every card's record had been written.
void write_quantities(const SetSegment* seg, int used) {
  int fields[kConditions];
  for (int k = 0; k < kConditions; ++k) fields[k] = fld_ref(kConditionFields[k]);
  std::vector<double> rows;
  int i = 1;
  for (int s = 0; s < used; ++s) {
    const int32_t first = seg[s].first_quantity, n = std::max<int32_t>(seg[s].count, 0);
    if (n == 0) continue;
    const int32_t last = first + n - 1;
    if (!inside_checked_set(first) || !inside_checked_set(last)) {
      refuse_outside(inside_checked_set(first) ? last : first);
      i += n;
      continue;
    }
    // Records past the end are reached through blank records, never by
    // appending the cards' counts in the wrong place. The set was checked
    // to lie within the padded length, so this adds at most the padding.
    append_blank_records(last);
    rows.resize(static_cast<std::size_t>(n) * kConditions);
    for (int32_t c = 0; c < n; ++c, ++i)
      for (int k = 0; k < kConditions; ++k)
        rows[static_cast<std::size_t>(c) * kConditions + static_cast<std::size_t>(k)] =
            static_cast<double>(card_table[i].quantity[k]);
    // Counted over every attempt: a failed one may have written some runs,
    // which the next finds right and leaves.
    int64_t written = 0;
    store_with_retry(
        [&](std::vector<UnfitNumber>* unfit) {
          int32_t now = 0;
          const int rc = tbl_store_rows(first, n, fields, kConditions, rows.data(), &now, unfit);
          written += now;
          return rc;
        },
        fields);
    card_table_io.records_written += written;
  }
}

}  // namespace

int set_card_count() { return set_cards(work_file_set()); }

std::string set_load_refusal() {
  SetLimits limits = set_limits();
  return set_refusal(work_file_set(), limits);
}

namespace {

bool same_placement(const SetRecord& a, const SetRecord& b) {
  if (segments_used(a) != segments_used(b)) return false;
  for (int k = 0; k < segments_used(a); ++k) {
    const StoredSegment &p = a.stored[k], &q = b.stored[k];
    if (p.count != q.count || (p.count > 0 && (p.letter != q.letter || p.first_value != q.first_value ||
                                               p.first_quantity != q.first_quantity)))
      return false;
  }
  return true;
}

// The work file is a copy of the set's catalogue record, made when the set
// was chosen. A copy that places the cards elsewhere than the record (a
// settings table edited or damaged since) would read and write another
// set's records with numbers that are each sound on their own, so it is
// refused until the set is chosen again. A set the catalogue does not hold
// is left to the save, which ends the run for it.
std::string placement_refusal(const SetRecord& set) {
  const std::string catalogue = catalog_name(settings.data_drive());
  if (probe_file(catalogue) != 0) return "";
  const int before = tbl_selected();
  open_required(catalogue);
  const SetRecordFields f = set_record_fields();
  std::string why, name;
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    fld_get(f.name, &name);
    if (rtrim(name) != rtrim(set.name)) continue;
    if (!same_placement(set, catalogue_set(f, false)))
      why = set.name +
            ": the current work file places its cards elsewhere than the catalogue does; "
            "choose the set again in Change Current Work File.";
    break;
  }
  tbl_close();
  if (before >= 0) tbl_select(before);
  return why;
}

}  // namespace

int check_work_file() {
  checked_set = CheckedSet{};
  const SetRecord set = work_file_set();
  std::string refusal = set_load_refusal();
  if (refusal.empty()) refusal = placement_refusal(set);
  if (!refusal.empty()) {
    show_error_box(refusal);
    return -1;
  }
  checked_set.complete_sets = is_complete_sets(set);
  checked_set.used = set_segments(set, checked_set.seg);
  checked_set.sound = true;
  return 0;
}

int store_quantity_record(int32_t r) {
  if (!inside_checked_set(r)) {
    refuse_outside(r);
    return -1;
  }
  write_with_retry(r);
  return 0;
}

std::string display_name(std::string_view scardno, std::string_view fname, std::string_view lname) {
  std::string name;
  // The first place within four that is not a blank decides: a character
  // above a blank starts a prefix, the end of the text or a control does not.
  bool prefix = false;
  for (std::size_t j = 0; j < 4; ++j) {
    unsigned char c = j < scardno.size() ? static_cast<unsigned char>(scardno[j]) : 0;
    if (c != ' ') {
      prefix = c > ' ';
      break;
    }
  }
  if (prefix && scardno[0] != 'X') {
    name.append(scardno);
    name += ' ';
  }
  name += rtrim(fname);
  name += ' ';
  name.append(lname);
  name = rtrim(name);
  if (name.size() > static_cast<std::size_t>(kDisplayNameLimit)) name.resize(kDisplayNameLimit);
  return name;
}

int load_set_cards() {
  card_table_io = {};
  if (check_work_file() != 0) return -1;
  const SetSegment* seg = checked_set.seg;
  const int used = checked_set.used;
  const int n = set_card_count();
  std::unique_ptr<int32_t[]> player_record(new (std::nothrow) int32_t[static_cast<std::size_t>(n) + 1]);
  if (!player_record) fatal_end(FatalMessage::kNoMemory, 0);

  open_progress_window();
  show_progress("  Reading card values...  ");
  if (work_file_is_complete_sets()) rebuild_complete_sets();
  read_values(seg, used, player_record.get());

  show_progress("  Reading player names...  ");
  read_names(n, player_record.get());

  show_progress("  Reading card quantities...  ");
  open_quantity_table();
  fix_quantity_file(work_file_is_complete_sets());
  read_quantities(seg, used);
  tbl_close();
  quantity_slots = QuantitySlots{};
  return 0;
}

SetTotals set_totals() {
  int64_t copies = 0, value = 0;
  const int n = set_card_count();
  for (int i = 1; i <= n && i < card_table.size; ++i) {
    const CardEntry& e = card_table[i];
    for (int k = 0; k < kConditions; ++k) copies += e.quantity[k];
    value += card_value(e);
  }
  return SetTotals{static_cast<int32_t>(copies), static_cast<double>(value)};
}

int64_t card_value(int32_t base_value, const int8_t quantity[5]) {
  int64_t cents = 0;
  for (int k = 0; k < kConditions; ++k)
    if (quantity[k] > 0) cents += one_copy_value(base_value, k) * quantity[k];
  return cents;
}

int64_t card_value(const CardEntry& e) { return card_value(e.base_value, e.quantity); }

void find_set_record() {
  const std::string_view wanted = trimmed(settings.work.FILENAME);
  int field = fld_ref("FILENAME");
  // The stored name is blank-padded; a record matches when it is the work
  // file's name followed by blanks alone. Compared in place: a save walks
  // the whole catalogue to its set.
  std::string name;
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    fld_get(field, &name);
    if (trimmed(name) == wanted) return;
  }
  fatal_end(FatalMessage::kNoTotalsRecord, -1);
}

void save_set_cards() {
  card_table_io = {};
  // A set that was refused was never loaded: its entries hold nothing of it.
  if (!checked_set.sound) {
    draw_main_header();
    return;
  }
  open_progress_window();
  show_progress("  Saving files...  ");
  const SetSegment* seg = checked_set.seg;
  const int used = checked_set.used;

  open_required(quantity_name(settings.data_drive(), checked_set.complete_sets));
  write_quantities(seg, used);
  tbl_close();

  open_required(catalog_name(settings.data_drive()));
  int value = fld_ref("TOTALVALUE");
  int cards = fld_ref("TOTALCARDS");
  find_set_record();
  SetTotals totals = set_totals();
  if (put_field(value, totals.value) && put_field(cards, static_cast<double>(totals.copies)))
    write_with_retry(tbl_recno());
  ++card_table_io.records_written;
  tbl_close();

  close_progress_window();
  draw_main_header();
}
