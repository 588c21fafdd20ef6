#include "tools/export/collection_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "cards/set_record.h"
#include "core/card_memory.h"
#include "core/money.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/cp437.h"
#include "tools/export/csv_text.h"
#include "tools/export/quantity_layout.h"

namespace {

const char* const kColumns[kExportColumns] = {"Source",    "Set",       "Card", "Name",   "Good", "Very Good",
                                              "Excellent", "Near Mint", "Mint", "Copies", "Value"};

struct CatalogSet {
  std::string name;
  int64_t first_card = 0;
  bool complete_sets = false;
  std::vector<SetSegment> segments;  // those the segment rule uses
};

// A card as the program holds it in memory.
struct Card {
  int64_t base = 0;
  int64_t player = 0;
  int counts[5] = {0, 0, 0, 0, 0};
};

struct ExportRun {
  const Edition* ed = nullptr;
  bool all_cards = false;
  char drive = 'C';
  std::map<std::string, int> tables;  // DOS name -> open reference
  std::string csv;
  std::string error;
};

// Whole numbers are read as the program reads them: truncated toward zero.
int64_t whole(double value) {
  double t = std::trunc(value);
  if (!(t > -1e15)) return t != t ? 0 : -1000000000000000LL;
  if (t > 1e15) return 1000000000000000LL;
  return static_cast<int64_t>(t);
}

// A count is kept in 8 bits in the program's card table.
int count_of(double value) {
  int64_t n = whole(value);
  return static_cast<int>(n < -128 ? -128 : n > 127 ? 127 : n);
}

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return rtrim(s.substr(b));
}

// Opens a table once for the whole run and selects it; -1 with the reason noted.
int use_table(ExportRun& run, const std::string& name) {
  auto it = run.tables.find(name);
  if (it != run.tables.end()) {
    tbl_select(it->second);
    return it->second;
  }
  int ref = tbl_open(name);
  if (ref < 0) {
    run.error = "cannot open " + name;
    return -1;
  }
  run.tables[name] = ref;
  return ref;
}

void close_tables(ExportRun& run) {
  for (const auto& [name, ref] : run.tables) {
    tbl_select(ref);
    tbl_close();
  }
  run.tables.clear();
}

// The data drive the collector chose; a blank setting means the current drive.
bool read_data_drive(ExportRun& run) {
  if (use_table(run, user_config_name()) < 0) return false;
  int f = fld_ref("DATADIR");
  if (f < 0 || tbl_go(1) != kTblOk) {
    run.error = user_config_name() + " holds no data drive setting";
    return false;
  }
  std::string text = fld_str(f);
  run.drive = text.empty() || text[0] == ' ' ? 'C' : text[0];
  return true;
}

// A number of the edition configuration (0 when the field is missing).
double config_number(int field) { return field >= 0 ? fld_double(field) : 0; }

// What every set is checked against, read from the tables as they stand: the
// value tables' lengths, the quantity tables' lengths after the padding the
// program would give them, the room of the program's card table.
bool read_limits(ExportRun& run, SetLimits* limits) {
  // Without its configuration an edition still has its tables: a set may
  // have as many cards as the program ever holds.
  double cardssize = 0, cardcsize = 0;
  int32_t maxcards = INT16_MAX;
  const bool configured = tbl_open(edition_config_name(*run.ed)) >= 0;
  if (configured) {
    if (tbl_go(1) == kTblOk) {
      cardssize = config_number(fld_ref("CARDSSIZE"));
      cardcsize = config_number(fld_ref("CARDCSIZE"));
      maxcards = to_int16(config_number(fld_ref("MAXCARDS")));
    }
    tbl_close();
  }
  limits->card_room = maxcards > 1 ? maxcards - 1 : 0;
  int64_t regular_cards = 0, complete_cards = 0;
  // Every letter the program would look up: a digit or a capital letter
  // whose value table is there; any other holds no set.
  for (int32_t& n : limits->value_records) n = -1;
  for (char letter : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    int32_t& n = limits->value_records[static_cast<unsigned char>(letter)];
    if (probe_file(value_file_name(letter, *run.ed)) != 0) continue;
    if (tbl_open(value_file_name(letter, *run.ed)) < 0) continue;
    n = tbl_reccount();
    tbl_close();
    (letter == 'C' ? complete_cards : regular_cards) += n;
  }
  for (int c = 0; c < 2; ++c) {
    if (use_table(run, quantity_name(run.drive, c == 1, *run.ed)) < 0) return false;
    const int32_t stored = tbl_reccount();
    const int32_t padded =
        padded_length(c == 1 ? cardcsize : cardssize, c == 1 ? complete_cards : regular_cards, stored);
    // Unconfigured, the records past the end read blank, as padding would
    // leave them: they belong to no other set.
    limits->quantity_records[c] = configured ? std::max(stored, padded) : INT32_MAX;
  }
  return true;
}

bool read_catalog(ExportRun& run, std::vector<CatalogSet>* sets) {
  SetLimits limits;
  if (!read_limits(run, &limits)) return false;
  const std::string name = catalog_name(*run.ed);
  if (use_table(run, name) < 0) return false;
  const SetRecordFields fields = set_record_fields();
  for (int f :
       {fields.name, fields.firstcard, fields.valfil[0], fields.beg[0], fields.begcrd[0], fields.nocard[0]}) {
    if (f < 0) {
      run.error = name + " lacks the fields of a set catalogue";
      return false;
    }
  }
  for (int32_t rec = 1; rec <= tbl_reccount(); ++rec) {
    if (tbl_go(rec) != kTblOk) break;
    const SetRecord record = catalogue_set(fields);
    // A set whose numbers do not hold would give it other sets' counts.
    const std::string why = set_refusal(record, limits);
    if (!why.empty()) {
      run.error = why;
      return false;
    }
    tbl_select(run.tables[name]);
    CatalogSet set;
    set.name = record.name;
    set.first_card = whole(record.first_card);
    set.complete_sets = is_complete_sets(record);
    SetSegment seg[3];
    const int used = set_segments(record, seg);
    set.segments.assign(seg, seg + used);
    sets->push_back(set);
  }
  return true;
}

// Base values and name numbers of the set's cards, in card order.
bool read_values(ExportRun& run, const CatalogSet& set, std::vector<Card>* cards) {
  for (const SetSegment& seg : set.segments) {
    if (seg.count <= 0) continue;
    const std::string name = value_file_name(seg.letter, *run.ed);
    if (use_table(run, name) < 0) return false;
    const int player = fld_ref("PLAYER"), base = fld_ref("BASE");
    for (int64_t c = 0; c < seg.count; ++c) {
      const int64_t rec = seg.first_value + c;
      if (rec < 1 || rec > tbl_reccount() || tbl_go(static_cast<int32_t>(rec)) != kTblOk) {
        run.error = set.name + ": card " +
                    std::to_string(set.first_card + static_cast<int64_t>(cards->size())) +
                    " points to record " + std::to_string(rec) + ", which " + name + " does not hold";
        return false;
      }
      Card card;
      card.player = player >= 0 ? whole(fld_double(player)) : 0;
      card.base = base >= 0 ? whole(fld_double(base)) : 0;
      cards->push_back(card);
    }
  }
  return true;
}

// Counts of the set's cards, as the program will show them: a table still in
// an old layout is read through the program's mapping. Records the quantity
// table does not reach yet are blank, as the program pads them when it opens
// the table.
bool read_counts(ExportRun& run, const CatalogSet& set, std::vector<Card>* cards) {
  if (use_table(run, quantity_name(run.drive, set.complete_sets, *run.ed)) < 0) return false;
  const QuantityLayout layout = quantity_layout(*run.ed, set.complete_sets);
  int fields[5];
  for (int k = 0; k < 5; ++k) fields[k] = fld_ref(kConditionFields[k]);
  std::size_t i = 0;
  for (const SetSegment& seg : set.segments) {
    for (int64_t c = 0; c < seg.count; ++c, ++i) {
      const int64_t rec = stored_quantity_record(layout, seg.first_quantity + c);
      if (rec < 1 || rec > tbl_reccount() || tbl_go(static_cast<int32_t>(rec)) != kTblOk) continue;
      for (int k = 0; k < 5; ++k)
        (*cards)[i].counts[k] = fields[k] >= 0 ? count_of(fld_double(fields[k])) : 0;
    }
  }
  return true;
}

bool held(const Card& card) {
  for (int n : card.counts)
    if (n != 0) return true;
  return false;
}

bool card_name(ExportRun& run, const CatalogSet& set, const Card& card, int64_t number, std::string* out) {
  const std::string table = set.complete_sets ? set_name_table_name(*run.ed) : player_table_name(*run.ed);
  if (use_table(run, table) < 0) return false;
  if (card.player < 1 || card.player > tbl_reccount() ||
      tbl_go(static_cast<int32_t>(card.player)) != kTblOk) {
    run.error = set.name + ": card " + std::to_string(number) + " names record " +
                std::to_string(card.player) + ", which " + table + " does not hold";
    return false;
  }
  *out = cp437_to_utf8(
      display_name(fld_str(fld_ref("SCARDNO")), fld_str(fld_ref("FNAME")), fld_str(fld_ref("LNAME"))));
  return true;
}

bool export_set(ExportRun& run, const CatalogSet& set) {
  std::vector<Card> cards;
  if (!read_values(run, set, &cards) || !read_counts(run, set, &cards)) return false;
  const std::string set_name = cp437_to_utf8(set.name);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const Card& card = cards[i];
    if (!run.all_cards && !held(card)) continue;
    const int64_t number = set.first_card + static_cast<int64_t>(i);
    std::string name;
    if (!card_name(run, set, card, number, &name)) return false;
    std::vector<std::string> fields = {"catalogue", set_name, std::to_string(number), name};
    int64_t copies = 0;
    int8_t counts[5];
    for (int k = 0; k < 5; ++k) {
      fields.push_back(std::to_string(card.counts[k]));
      copies += card.counts[k];
      counts[k] = static_cast<int8_t>(card.counts[k]);
    }
    const int64_t cents = card_value(static_cast<int32_t>(card.base), counts);
    fields.push_back(std::to_string(copies));
    fields.push_back(dollars_text(cents));
    run.csv += csv_line(fields);
  }
  return true;
}

int condition_column(const std::string& condition) {
  for (int k = 0; k < 5; ++k)
    if (!condition.empty() && condition[0] == kConditionLetters[k]) return k;
  return -1;
}

// The personal file in record order, without the lines marked for deletion.
bool export_personal_file(ExportRun& run) {
  if (use_table(run, personal_name(*run.ed)) < 0) return false;
  const int year = fld_ref("YEAR"), type = fld_ref("CARD_TYPE"), number = fld_ref("CARD_NO");
  const int fname = fld_ref("FNAME"), lname = fld_ref("LNAME"), quantity = fld_ref("QUANTITY");
  const int condition = fld_ref("CONDITION"), value = fld_ref("TOT_VALUE");
  for (int f : {year, type, number, fname, lname, quantity, condition, value}) {
    if (f < 0) {
      run.error = personal_name(*run.ed) + " lacks the fields of a personal file";
      return false;
    }
  }
  for (int32_t rec = 1; rec <= tbl_reccount(); ++rec) {
    if (tbl_go(rec) != kTblOk) break;
    if (tbl_is_deleted()) continue;
    std::string set = std::to_string(whole(fld_double(year)));
    std::string card_type = trim(fld_str(type));
    if (!card_type.empty()) set += " " + card_type;
    std::string name = trim(fld_str(fname));
    std::string last = trim(fld_str(lname));
    if (!name.empty() && !last.empty()) name += " ";
    name += last;
    const int64_t copies = whole(fld_double(quantity));
    const int column = condition_column(fld_str(condition));
    std::vector<std::string> fields = {"personal", cp437_to_utf8(set),
                                       std::to_string(whole(fld_double(number))), cp437_to_utf8(name)};
    for (int k = 0; k < 5; ++k) fields.push_back(k == column ? std::to_string(copies) : "0");
    fields.push_back(std::to_string(copies));
    fields.push_back(dollars_text(cents_of_text(fld_str(value), fld_double(value))));
    run.csv += csv_line(fields);
  }
  return true;
}

bool run_export(ExportRun& run) {
  std::vector<CatalogSet> sets;
  if (!read_data_drive(run) || !read_catalog(run, &sets)) return false;
  run.csv = csv_line(std::vector<std::string>(kColumns, kColumns + kExportColumns));
  for (const CatalogSet& set : sets)
    if (!export_set(run, set)) return false;
  return export_personal_file(run);
}

}  // namespace

const char* const* export_columns() { return kColumns; }

bool export_collection(const ExportOptions& options, std::string* csv, std::string* error) {
  ExportRun run;
  run.ed = options.edition ? options.edition : &current_edition();
  run.all_cards = options.all_cards;
  const int selected = tbl_selected();
  const bool ok = run_export(run);
  close_tables(run);
  if (selected >= 0) tbl_select(selected);
  if (ok) {
    *csv = std::move(run.csv);
  } else {
    *error = run.error;
  }
  return ok;
}
