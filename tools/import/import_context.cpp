/*
 * Loads what the import commands work from, and reads a set's cards. load_program_settings must
 * run first: it fills the settings, sets cx.drive from DATADIR and sizes the card table.
 * load_catalog uses that drive to name the catalogue and quantity tables, and fills cx.sets and
 * cx.by_name, which card_place and read_set_cards then work through. The table layer acts on one
 * selected table at a time, so each function selects again the table it means before reading or
 * closing it.
 */
#include "tools/import/import_context.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cards/card_table.h"
#include "core/money.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "editions/football_quantity_layout.h"
#include "platform/dos/file_io.h"
#include "platform/table/table.h"

namespace {

// Empty when the selected table lacks the field, since fld_ref then gives a negative number.
std::string text(const char* field) {
  const int f = fld_ref(field);
  return f >= 0 ? fld_str(f) : std::string();
}

}  // namespace

// Truncates toward zero and clamps to plus or minus 1e15. For example, -2.7 gives -2 and 3e20
// gives 1000000000000000. NaN fails every comparison, so it gives 0.
int64_t whole_number(double value) {
  const double t = std::trunc(value);
  if (!(t > -1e15)) return t != t ? 0 : -1000000000000000LL;
  if (t > 1e15) return 1000000000000000LL;
  return static_cast<int64_t>(t);
}

std::string trim_blanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

int open_table(const std::string& name) { return tbl_open(name); }

bool load_program_settings(ImportContext& cx, std::string* why) {
  const Edition& ed = *cx.ed;
  if (tbl_open(user_config_name()) < 0) {
    *why = "cannot open " + user_config_name();
    return false;
  }
  tbl_go(1);
  settings.DATADIR = text("DATADIR");
  tbl_close();
  // An empty DATADIR, or one starting with a blank, falls back to "C" before the drive is derived
  // from it.
  if (settings.DATADIR.empty() || settings.DATADIR[0] == ' ') settings.DATADIR = "C";
  cx.drive = settings.data_drive();
  if (tbl_open(edition_config_name(ed)) < 0) {
    *why = "cannot open " + edition_config_name(ed);
    return false;
  }
  // The program's own reading, so that the tool sees the work file and the
  // lengths exactly as the program does.
  read_settings_record();
  Settings& s = settings;
  tbl_close();
  if (s.MAXCARDS < 2) {
    *why = "MAXCARDS in " + edition_config_name(ed) + " is " + std::to_string(s.MAXCARDS) +
           "; it must lie between 2 and 32767";
    return false;
  }
  // nothrow new turns a failed allocation into a refusal with a reason rather than an exception;
  // the table gets exactly MAXCARDS entries.
  card_table.entries.reset(new (std::nothrow) CardEntry[static_cast<std::size_t>(s.MAXCARDS)]);
  if (!card_table.entries) {
    *why = "not enough memory for the card table";
    return false;
  }
  card_table.size = s.MAXCARDS;
  return true;
}

bool load_catalog(ImportContext& cx, std::string* why) {
  const std::string name = catalog_name(cx.drive, *cx.ed);
  if (tbl_open(name) < 0) {
    *why = "cannot open " + name;
    return false;
  }
  // The catalogue's handle is kept so it can be selected again after other tables are opened and
  // closed.
  const int catalogue = tbl_selected();
  const SetRecordFields fields = set_record_fields();
  const int value = fld_ref("TOTALVALUE"), cards = fld_ref("TOTALCARDS");
  if (fields.name < 0 || fields.firstcard < 0 || fields.valfil[0] < 0 || value < 0 || cards < 0) {
    tbl_close();
    *why = name + " lacks the fields of a set catalogue";
    return false;
  }
  // A football quantity table still in the layout the program changes on its
  // first opening holds its counts elsewhere than the catalogue says: the
  // program lays it out anew first.
  const std::string regular = quantity_name(cx.drive, false, *cx.ed);
  // When the regular quantity table cannot be opened, the layout check is skipped and loading goes
  // on.
  if (tbl_open(regular) >= 0) {
    const bool old_layout = has_old_football_layout(cx.ed->number, false, tbl_reccount());
    tbl_close();
    if (old_layout) {
      tbl_select(catalogue);
      tbl_close();
      *why = regular + " is still in the old football layout; start the program once to lay it out anew";
      return false;
    }
  }
  tbl_select(catalogue);
  SetLimits limits = set_limits(true);
  cx.sets.clear();
  cx.by_name.clear();
  for (int32_t rec = 1; rec <= tbl_reccount(); ++rec) {
    // The catalogue is selected again before each move and after set_refusal, so the field reads
    // and the close that follow act on it. Reading stops at the first record tbl_go cannot reach.
    tbl_select(catalogue);
    if (tbl_go(rec) != kTblOk) break;
    const SetRecord record = catalogue_set(fields);
    CatalogEntry e;
    e.record = rec;
    e.name = record.name;
    e.total_value = whole_number(fld_double(value));
    e.total_cards = whole_number(fld_double(cards));
    // A set whose numbers do not hold would have the import write into other
    // sets' records: the whole import is refused, as the program refuses it.
    const std::string refusal = set_refusal(record, limits);
    tbl_select(catalogue);
    if (!refusal.empty()) {
      tbl_close();
      *why = refusal;
      return false;
    }
    e.first_card = static_cast<int32_t>(whole_number(record.first_card));
    e.complete_sets = is_complete_sets(record);
    SetSegment seg[3];
    const int used = set_segments(record, seg);
    e.segments.assign(seg, seg + used);
    for (const SetSegment& s : e.segments) e.cards += s.count;
    // emplace leaves an existing key alone, so a repeated set name keeps the index of its first
    // record.
    cx.by_name.emplace(e.name, cx.sets.size());
    cx.sets.push_back(std::move(e));
  }
  tbl_select(catalogue);
  tbl_close();
  return true;
}

// Walks the segments, taking each one's count off i. With counts 100 and 50, i = 120 lands in the
// second segment at offset 20. An i past the last segment gives a default CardPlace with records
// 0.
CardPlace card_place(const CatalogEntry& set, int32_t i) {
  for (const SetSegment& s : set.segments) {
    if (i < s.count) return {s.letter, s.first_value + i, s.first_quantity + i};
    i -= s.count;
  }
  return {};
}

bool staged(ImportContext& cx, const std::string& dos_name, std::string* host, std::string* why) {
  const DosPath where = dos_resolve(dos_name);
  // The message names the DOS name's first two characters as the drive.
  if (!where.ready) {
    *why = "drive " + dos_name.substr(0, 2) + " is not ready";
    return false;
  }
  if (!cx.journal->stage(where.host, host, why)) {
    *why = dos_name + ": " + *why;
    return false;
  }
  return true;
}

// The counts and base values of a set's cards as the tables hold them.
bool read_set_cards(ImportContext& cx, const CatalogEntry& set, SetCards* out, std::string* why) {
  // Both arrays are zero-filled to set.cards first, so any card whose record is not read stays 0.
  out->base.assign(static_cast<size_t>(set.cards), 0);
  out->counts.assign(static_cast<size_t>(set.cards), {0, 0, 0, 0, 0});
  int32_t i = 0;
  for (const SetSegment& seg : set.segments) {
    const std::string name = value_file_name(seg.letter, *cx.ed);
    if (tbl_open(name) < 0) {
      *why = "cannot open " + name;
      return false;
    }
    const int base = fld_ref("BASE");
    std::vector<double> v(static_cast<size_t>(seg.count));
    if (seg.count > 0 && tbl_read_numbers(seg.first_value, seg.count, &base, 1, v.data()) != seg.count) {
      tbl_close();
      *why = name + " cannot be read";
      return false;
    }
    tbl_close();
    for (int32_t c = 0; c < seg.count; ++c)
      out->base[static_cast<size_t>(i) + static_cast<size_t>(c)] =
          static_cast<int32_t>(whole_number(v[static_cast<size_t>(c)]));
    i += seg.count;
  }
  const std::string qname = quantity_name(cx.drive, set.complete_sets, *cx.ed);
  if (tbl_open(qname) < 0) {
    *why = "cannot open " + qname;
    return false;
  }
  int fields[5];
  for (int k = 0; k < 5; ++k) fields[k] = fld_ref(kConditionFields[k]);
  const int32_t stored = tbl_reccount();
  i = 0;
  for (const SetSegment& seg : set.segments) {
    // Records past the table's end are blank until the program pads it.
    const int32_t n = std::max(0, std::min(seg.count, stored - seg.first_quantity + 1));
    std::vector<double> v(static_cast<size_t>(n) * 5);
    if (n > 0 && tbl_read_numbers(seg.first_quantity, n, fields, 5, v.data()) != n) {
      tbl_close();
      *why = qname + " cannot be read";
      return false;
    }
    for (int32_t c = 0; c < n; ++c)
      for (int k = 0; k < 5; ++k)
        out->counts[static_cast<size_t>(i) + static_cast<size_t>(c)][static_cast<size_t>(k)] =
            static_cast<int8_t>(std::clamp<int64_t>(
                whole_number(v[static_cast<size_t>(c) * 5 + static_cast<size_t>(k)]), -128, 127));
    // i moves by the whole segment even when fewer records were read, which keeps later segments
    // aligned with card order.
    i += seg.count;
  }
  tbl_close();
  return true;
}

// copies adds all five condition counts of every card; cents adds card_value of each card's base
// value and counts.
Totals totals_of(const SetCards& cards) {
  Totals t;
  for (size_t i = 0; i < cards.base.size(); ++i) {
    for (int8_t n : cards.counts[i]) t.copies += n;
    t.cents += card_value(cards.base[i], cards.counts[i].data());
  }
  return t;
}

std::string totals_text(const Totals& t) {
  return std::to_string(t.copies) + " cards, $" + dollars_text(t.cents);
}
