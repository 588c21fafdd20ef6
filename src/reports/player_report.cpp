// The player reports: for each marked player, every card of the edition that
// carries his name, set by set over the catalogue records SET1..SET2.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"
#include "reports/player_records.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"

namespace {

constexpr int kEscChar = 27;
// The set description column is 24 characters wide, as in the collection
// summary: a longer set name is cut to it, so that the card numbers, counts
// and values of every line stay under their headings.
constexpr std::size_t kDescriptionLimit = 24;
constexpr int32_t kNoRecord = -1;

// A value table holds every set's first segment, then the later ones: a
// walk over many sets reads each of those stretches forward. Each segment
// number has a handle of its own, so that each stretch is read ahead in its
// own block instead of the walk dropping one block for the other at every
// set.
constexpr int kSegmentHandles = 3;

struct ValueTable {
  int ref[kSegmentHandles] = {-1, -1, -1};
  int player = -1, base = -1;
};

struct ReportTables {
  int players = -1;
  PlayerFields pf;
  ValueTable values[3];  // letters "1".."3"; ref -1 when the edition has no such table
  int quantities = -1;
  int counts[kConditions] = {-1, -1, -1, -1, -1};
  int catalog = -1;
  int filename = -1, firstcard = -1;
  SetRecordFields set_fields;
};

// One player: whose cards count, over which catalogue records.
struct PlayerScope {
  std::string name;
  int32_t own = kNoRecord;
  int32_t duplicate = kNoRecord;
  int duplicate_position = 0;
  int32_t first_set = 0, last_set = 0;
};

struct Totals {
  int32_t copies = 0;
  int64_t cents = 0;
};

// Whole numbers as the tables hold them, truncated toward zero and kept
// within 32 bits whatever a damaged field holds.
ReportTables open_report_tables() {
  ReportTables t;
  t.players = open_player_table();
  t.pf = player_fields();
  const int value_tables = std::clamp(current_edition().value_tables, 1, 3);
  for (int v = 0; v < value_tables; ++v) {
    ValueTable& vt = t.values[v];
    for (int& ref : vt.ref) ref = open_required(value_file_name(static_cast<char>('1' + v)));
    vt.player = fld_ref("PLAYER");
    vt.base = fld_ref("BASE");
  }
  // The counts the entry screens keep: the regular sets' table on the data
  // drive. It is fixed up as that table, whatever set the work file is.
  t.quantities = open_required(quantity_name(settings.data_drive(), false));
  for (int k = 0; k < kConditions; ++k) t.counts[k] = fld_ref(kConditionFields[k]);
  quantity_slots.table = t.quantities;
  for (int k = 0; k < kConditions; ++k) quantity_slots.field[k] = t.counts[k];
  fix_quantity_file(false);
  t.catalog = open_required(catalog_name(settings.data_drive()));
  t.filename = fld_ref("FILENAME");
  t.firstcard = fld_ref("FIRSTCARD");
  t.set_fields = set_record_fields();
  return t;
}

// Reads every key typed meanwhile; Esc among them abandons the run.
void read_waiting_keys() {
  while (kb_keywaiting())
    if (kb_char(kb_getkey()) == kEscChar) report_channel.abandoned = true;
}

// The player on the selected player table's current record; a DUP player's
// second record (the next record of the same first and last name) adds its
// range of sets and its cards.
PlayerScope player_scope(const PlayerFields& f) {
  PlayerScope s;
  s.name = player_name(f);
  s.own = tbl_recno();
  s.first_set = to_int32(fld_double(f.set1));
  s.last_set = to_int32(fld_double(f.set2));
  const std::string dup = fld_str(f.dup);
  if (!dup.empty() && dup[0] == 'X') {
    const std::string fname = fld_str(f.fname), lname = fld_str(f.lname);
    for (int r = tbl_skip(1); r == kTblOk; r = tbl_skip(1)) {
      if (fld_str(f.fname) != fname || fld_str(f.lname) != lname) continue;
      s.duplicate = tbl_recno();
      s.first_set = std::min(s.first_set, to_int32(fld_double(f.set1)));
      s.last_set = std::max(s.last_set, to_int32(fld_double(f.set2)));
      s.duplicate_position = static_cast<int>(to_int32(std::atof(fld_str(f.scardno).c_str())));
      break;
    }
    tbl_go(s.own);
  }
  return s;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

const char* title_pattern(int kind) {
  switch (kind) {
    case kPlayerChecklist: return " CHECKLIST REPORT";
    case kPlayerInventory: return " INVENTORY REPORT";
    default: return " MISSING CARDS REPORT";
  }
}

void write_headings(int kind, const std::string& name) {
  std::string title;
  center_text(upper(name) + title_pattern(kind), title, 80);
  // center_text leaves a text of 80 or more characters as it is; such a
  // title leaves its line empty.
  if (title.size() > 80) title.clear();
  report_printf("%s", title.c_str());
  report_channel.screen_lines += 1;  // the line end below takes two rows
  report_printf("%s", "\n");
  if (kind == kPlayerMissing) {
    report_printf("%s", "                                           MINT    EXCELLENT    GOOD");
    report_printf("%s", "          YEAR / SET               CARD    VALUE     VALUE     VALUE");
    report_printf("%s", "          ======================== ====  ========= ========= =========");
  } else {
    report_printf("%s", "          YEAR / SET               CARD  G   V   E   N   M     VALUE");
    report_printf("%s", "          ======================== ==== === === === === === ==========");
  }
}

// One card of the player: a line of the report, and its copies and value in
// the totals.
void write_card(int kind, const std::string& set, int number, int32_t base, const int8_t counts[],
                Totals& totals) {
  int copies = 0;
  for (int k = 0; k < kConditions; ++k) copies += counts[k];
  if (kind == kPlayerMissing) {
    if (copies != 0) return;
    report_printf("          %-24s %4d  %9s %9s %9s", set.c_str(), number,
                  dollars_text(int64_t{base} * kConditionFactor[kMint], 100).c_str(),
                  dollars_text(int64_t{base} * kConditionFactor[kExcellent], 100).c_str(),
                  dollars_text(int64_t{base} * kConditionFactor[kGood], 100).c_str());
    return;
  }
  if (kind == kPlayerInventory && copies <= 0) return;
  const int64_t value = card_value(base, counts);
  totals.copies += copies;
  totals.cents += value;
  report_printf("          %-24s %4d  %1d   %1d   %1d   %1d   %1d  %10s", set.c_str(), number, counts[0],
                counts[1], counts[2], counts[3], counts[4], dollars_text(value).c_str());
}

struct Segment {
  int32_t beg = 0, beg_card = 0, count = 0;
  char letter = ' ';
  int offset = 0;
};

// The cards of one segment that carry the player's name.
void report_segment(int kind, const ReportTables& t, const PlayerScope& p, const Segment& seg, int number,
                    const std::string& set, int first_card, Totals& totals) {
  if (seg.letter < '1' || seg.letter > '3') return;
  const ValueTable& vt = t.values[seg.letter - '1'];
  const int ref = vt.ref[std::clamp(number, 0, kSegmentHandles - 1)];
  // A letter without an open value table (the complete-sets entry among
  // them) has no cards of any player.
  if (ref < 0) return;
  tbl_select(ref);
  if (seg.count <= 0 || seg.beg < 1) return;
  // The records that may carry the player's name are picked out of the
  // segment by their bytes (a walk over the whole catalogue reads every
  // value table from end to end); only those are read as numbers, and only
  // the player's own cards are visited for their base values and counts.
  // Records past the end of the table carry no one's name.
  static std::vector<int32_t> maybe;
  maybe.resize(static_cast<std::size_t>(seg.count));
  const int32_t wanted[2] = {p.own, p.duplicate};
  const int32_t got = tbl_find_numbers(seg.beg, seg.count, vt.player, wanted, 2, maybe.data());
  for (int32_t i = 0; i < got; ++i) {
    const int32_t k = maybe[static_cast<std::size_t>(i)] + 1;
    tbl_select(ref);
    if (tbl_go(seg.beg + k - 1) != kTblOk) break;
    const int32_t player = to_int32(fld_double(vt.player));
    if (player != p.own && player != p.duplicate) continue;
    const int32_t base = to_int32(fld_double(vt.base));
    // The card's counts: a player's cards lie far apart in the quantity
    // table (a few in each set), so each is read on its own; cards next to
    // one another are read ahead as any scan. A record past its end holds
    // none.
    int8_t counts[kConditions] = {};
    tbl_select(t.quantities);
    if (seg.beg_card >= 1 && tbl_go(seg.beg_card + k - 1) == kTblOk)
      for (int c = 0; c < kConditions; ++c) counts[c] = to_count(fld_double(t.counts[c]));
    const int position = player == p.duplicate ? p.duplicate_position : seg.offset + static_cast<int>(k);
    write_card(kind, set, first_card + position - 1, base, counts, totals);
  }
}

// Sets of the catalogue whose numbers do not hold are left out of the
// reports; the collector is told of them once the run is over.
struct Refusals {
  SetLimits limits = set_limits(false);
  int count = 0;
  std::string first;
};

// The catalogue's current record's segments, each with the index of its
// first card; 0 when the set is refused.
int read_segments(const ReportTables& t, Refusals& refusals, Segment seg[3]) {
  const SetRecord rec = catalogue_set(t.set_fields, false);
  // The complete-sets entry lists whole sets, no player's cards.
  if (is_complete_sets(rec)) return 0;
  std::string why = set_refusal(rec, refusals.limits);
  if (!why.empty()) why = set_refusal(catalogue_set(t.set_fields), refusals.limits);  // now with its name
  if (!why.empty()) {
    if (refusals.count++ == 0) refusals.first = why;
    return 0;
  }
  SetSegment s[3];
  const int used = set_segments(rec, s);
  int offset = 0;
  for (int n = 0; n < used; ++n) {
    seg[n] = Segment{s[n].first_value, s[n].first_quantity, s[n].count, s[n].letter, offset};
    offset += s[n].count;
  }
  return used;
}

Totals report_sets(int kind, const ReportTables& t, const PlayerScope& p, Refusals& refusals) {
  Totals totals;
  for (int32_t r = std::max(p.first_set, 1); r <= p.last_set && !report_channel.abandoned; ++r) {
    tbl_select(t.catalog);
    if (tbl_go(r) != kTblOk) break;
    const std::string set = without_trailing_blanks(fld_str(t.filename)).substr(0, kDescriptionLimit);
    const int first_card = to_int16(fld_double(t.firstcard));
    Segment seg[3];
    const int used = read_segments(t, refusals, seg);
    for (int n = 0; n < used && !report_channel.abandoned; ++n) {
      report_segment(kind, t, p, seg[n], n, set, first_card, totals);
      read_waiting_keys();
    }
  }
  return totals;
}

void write_closing(int kind, const Totals& totals) {
  if (kind == kPlayerMissing) {
    report_printf("%s", "                                   -----------------------------------");
    report_printf("%s", "                                              End of Report           ");
  } else {
    report_printf("%s", "          ----------------------------- ------------------- ----------");
    report_printf("              GRAND TOTALS                 %5d CARDS      %10s", totals.copies,
                  dollars_text(totals.cents).c_str());
  }
}

void report_player(int kind, const ReportTables& t, Refusals& refusals) {
  tbl_select(t.players);
  const PlayerScope p = player_scope(t.pf);
  open_progress_window(54, 12);
  show_progress("Printing report for " + p.name + "...");
  report_begin();
  write_headings(kind, p.name);
  const Totals totals = report_sets(kind, t, p, refusals);
  if (!report_channel.abandoned) write_closing(kind, totals);
  // Only a report that reached its end unmarks the player; Esc anywhere
  // before, the closing lines included, leaves him marked for the next run.
  if (!report_channel.abandoned) {
    tbl_select(t.players);
    tbl_go(p.own);
    set_player_mark(t.pf, false);
  }
  report_end();
}

}  // namespace

void player_report(int kind) {
  const ReportTables t = open_report_tables();
  tbl_select(t.players);
  bool more = tbl_go(1) == kTblOk;
  Refusals refusals;
  while (more && !report_channel.abandoned && at_player(t.pf)) {
    const int32_t here = tbl_recno();
    if (player_marked(t.pf)) report_player(kind, t, refusals);
    tbl_select(t.players);
    more = tbl_go(here + 1) == kTblOk;
    read_waiting_keys();
  }
  tbl_close_all();
  if (refusals.count > 0)
    show_error_box(refusals.first + (refusals.count > 1 ? " (" + std::to_string(refusals.count - 1) +
                                                              " more refusals; those sets were left out.)"
                                                        : " The set was left out."));
}
