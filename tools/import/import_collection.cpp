// talhnd-import collection: counts per card, in the export's form (one column
// per condition, and the personal-file lines) or in a plain form (set, card,
// condition, quantity).
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <tuple>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/money.h"
#include "core/personal_totals.h"
#include "editions/data_files.h"
#include "platform/table/dbf_bulk_write.h"
#include "platform/table/table.h"
#include "platform/textwin/cp437.h"
#include "tools/export/quantity_layout.h"
#include "tools/import/import_commands.h"

namespace {

// Lower-case names, indexed from 0 for Good to 4 for Mint; headings and plain-form conditions are
// lower-cased before they are compared with these, so they must stay lower case.
const char* const kConditionNames[5] = {"good", "very good", "excellent", "near mint", "mint"};

// The counts the file gives one card; a plain-form file may give only some conditions.
struct CardCounts {
  int counts[5] = {0, 0, 0, 0, 0};
  // given[k] tells a count of 0 apart from a condition the file never named; in replace mode the
  // unnamed conditions still become 0.
  bool given[5] = {false, false, false, false, false};
  // The row each count was first taken from; it is named when a later row disagrees or when --add
  // would go past 9.
  int line[5] = {0, 0, 0, 0, 0};
};

// A personal-file line as stored.
struct PersonalLine {
  int line = 0;
  int64_t year = 0, card_no = 0, quantity = 0, cents = 0;
  std::string card_type, fname, lname, condition;  // code page 437
  // Every stored field except the row number, so a line from the file and a line from the table
  // compare equal when their contents match; it is used to merge repeats and to skip lines already
  // stored.
  auto key() const { return std::tie(year, card_type, card_no, fname, lname, quantity, condition, cents); }
};

struct Columns {
  // Column indexes in the heading, -1 when the heading lacks that column.
  int source = -1, set = -1, card = -1, name = -1, copies = -1, value = -1;
  int conditions[5] = {-1, -1, -1, -1, -1};
  int condition = -1, quantity = -1;  // plain form
  // Set only when all five condition columns are found; that form then wins over Condition and
  // Quantity, and only that form may carry personal lines.
  bool export_form = false;
};

struct Plan {
  // Keyed by the set's index in cx.sets and the card's place counted from the set's first card, so
  // the later passes walk the cards set by set and in order.
  std::map<std::pair<size_t, int32_t>, CardCounts> cards;  // (set, card index) -> counts
  std::vector<PersonalLine> personal;
};

// The condition a plain-form row names: its letter or its name.
int condition_of(const std::string& text) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A single letter matches a condition letter in either case, and a longer text matches a full
  // name; "VG", for example, lowers to "vg", matches neither, and falls through to the
  // abbreviations below, giving 1. Unknown text gives -1.
  for (int k = 0; k < 5; ++k) {
    if (t.size() == 1 && t[0] == std::tolower(kConditionLetters[k])) return k;
    if (t == kConditionNames[k]) return k;
  }
  if (t == "nm") return 3;
  if (t == "vg") return 1;
  if (t == "ex") return 2;
  return -1;
}

bool read_count(const std::string& text, int* out) {
  int64_t n = 0;
  // Counts are single digits: a condition holds at most 9 copies of a card, the same limit --add
  // checks.
  if (!parse_whole(text, &n) || n < 0 || n > 9) return false;
  *out = static_cast<int>(n);
  return true;
}

// Gathers every problem through fail instead of stopping at the first one, so a single run reports
// all bad rows; each row method returns as soon as its own row fails.
class Checker {
 public:
  Checker(ImportContext& cx, const ImportOptions& o, ImportOutcome* out) : cx_(cx), o_(o), out_(out) {}

  void fail(int line, const std::string& why) { out_->errors.push_back(error_at(o_, line, why)); }

  // Headings gives a negative index when none of the listed names is in the heading, which the
  // checks below rely on.
  bool columns(const CsvRow& heading, Columns* c) {
    Headings h(heading);
    c->source = h.find({"source"});
    c->set = h.find({"set", "set name"});
    c->card = h.find({"card", "card #", "card no", "number", "no"});
    c->name = h.find({"name", "player"});
    c->copies = h.find({"copies"});
    c->value = h.find({"value"});
    for (int k = 0; k < 5; ++k) c->conditions[k] = h.find({kConditionNames[k]});
    c->condition = h.find({"condition", "cond"});
    c->quantity = h.find({"quantity", "qty", "count"});
    c->export_form =
        std::all_of(std::begin(c->conditions), std::end(c->conditions), [](int col) { return col >= 0; });
    if (c->set < 0 || c->card < 0) {
      fail(heading.line, "the heading names no Set and Card columns");
      return false;
    }
    if (!c->export_form && (c->condition < 0 || c->quantity < 0)) {
      fail(heading.line,
           "the heading names neither the five conditions (Good .. Mint) nor Condition and Quantity");
      return false;
    }
    return true;
  }

  void catalogue_row(const CsvRow& row, const Columns& c, Plan* plan) {
    std::string set_name;
    const std::string set_text = field_at(row, c.set);
    // Set names are matched exactly after conversion to code page 437, the form in which set names
    // are kept; a name with no such form cannot match and is reported as not fitting.
    if (!cp437_exact(set_text, &set_name))
      return fail(row.line, "set \"" + set_text + "\" does not fit code page 437");
    auto it = cx_.by_name.find(set_name);
    if (it == cx_.by_name.end()) return fail(row.line, "unknown set \"" + set_text + "\"");
    const CatalogEntry& set = cx_.sets[it->second];
    int64_t number = 0;
    const std::string card_text = field_at(row, c.card);
    // The number must fall within the set. With first card 1 and 660 cards, 1 to 660 pass and 661
    // fails; the index is the place from the first card, so card 5 is index 4.
    if (!parse_whole(card_text, &number) || number < set.first_card || number >= set.first_card + set.cards)
      return fail(row.line, "unknown card \"" + card_text + "\" of " + set_text);
    const auto index = static_cast<int32_t>(number - set.first_card);
    CardCounts given;
    // The export form needs all five counts on every row, while the plain form gives one condition
    // per row, so a card's conditions may be spread over several rows.
    if (c.export_form) {
      for (int k = 0; k < 5; ++k) {
        const std::string t = field_at(row, c.conditions[k]);
        if (!read_count(t, &given.counts[k]))
          return fail(row.line,
                      "count \"" + t + "\" (" + kConditionNames[k] + ") is not a whole number from 0 to 9");
        given.given[k] = true;
      }
    } else {
      const std::string ct = field_at(row, c.condition);
      const int k = condition_of(ct);
      if (k < 0) return fail(row.line, "unknown condition \"" + ct + "\"");
      const std::string t = field_at(row, c.quantity);
      if (!read_count(t, &given.counts[k]))
        return fail(row.line, "count \"" + t + "\" is not a whole number from 0 to 9");
      given.given[k] = true;
    }
    CardCounts& into = plan->cards[{it->second, index}];
    for (int k = 0; k < 5; ++k) {
      if (!given.given[k]) continue;
      if (into.given[k] && into.counts[k] != given.counts[k])
        return fail(row.line, "card " + card_text + " of " + set_text + " (" + kConditionNames[k] +
                                  ") disagrees with line " + std::to_string(into.line[k]));
    }
    // The first row to give a condition keeps its line number, which later messages name.
    for (int k = 0; k < 5; ++k) {
      if (!given.given[k] || into.given[k]) continue;
      into.given[k] = true;
      into.counts[k] = given.counts[k];
      into.line[k] = row.line;
    }
  }

  void personal_row(const CsvRow& row, const Columns& c, Plan* plan) {
    PersonalLine p;
    p.line = row.line;
    std::string set_text;
    // Set holds the year and the card type, and Name holds the whole player name; both are
    // converted first, so the length limits below count code page 437 bytes.
    if (!cp437_exact(field_at(row, c.set), &set_text) || !cp437_exact(field_at(row, c.name), &p.fname))
      return fail(row.line, "a text does not fit code page 437");
    // "1990 Score": the year, then the card type.
    const std::size_t space = set_text.find(' ');
    // "1990 Score" gives year 1990 and card type "Score"; a field without a space is all year and
    // leaves the type blank.
    if (!parse_whole(set_text.substr(0, space), &p.year) || p.year < 0 || p.year > 9999)
      return fail(row.line, "personal line: \"" + field_at(row, c.set) + "\" does not begin with a year");
    p.card_type = space == std::string::npos ? "" : trim_blanks(set_text.substr(space + 1));
    if (p.card_type.size() > 19)
      return fail(row.line, "personal line: the card type is longer than 19 characters");
    if (!parse_whole(field_at(row, c.card), &p.card_no) || p.card_no < 0 || p.card_no > 9999)
      return fail(row.line,
                  "personal line: card number \"" + field_at(row, c.card) + "\" is not from 0 to 9999");
    // The name: the last word is the last name, as the editor's two fields hold it.
    const std::string name = trim_blanks(p.fname);
    // "A B C" splits at the last space into first name "A B" and last name "C"; a single word
    // becomes the last name with a blank first name.
    const std::size_t cut = name.rfind(' ');
    p.lname = cut == std::string::npos ? name : name.substr(cut + 1);
    p.fname = cut == std::string::npos ? "" : trim_blanks(name.substr(0, cut));
    if (p.fname.size() > 13 || p.lname.size() > 13)
      return fail(row.line, "personal line: a first or last name is longer than 13 characters");
    // A personal line holds one condition: at most one of the five counts may be nonzero, and that
    // condition's letter is stored with that count as the quantity.
    int held = -1;
    for (int k = 0; k < 5; ++k) {
      int64_t n = 0;
      const std::string t = field_at(row, c.conditions[k]);
      if (!parse_whole(t, &n) || n < 0 || n > 99)
        return fail(row.line, "personal line: count \"" + t + "\" is not a whole number from 0 to 99");
      if (n == 0) continue;
      if (held >= 0) return fail(row.line, "personal line: counts in more than one condition");
      held = k;
      p.quantity = n;
    }
    if (held >= 0) {
      p.condition = std::string(1, kConditionLetters[held]);
    } else if (c.copies >= 0) {
      // A line without a condition keeps its quantity under Copies only.
      const std::string t = field_at(row, c.copies);
      if (!parse_whole(t, &p.quantity) || p.quantity < 0 || p.quantity > 99)
        return fail(row.line, "personal line: copies \"" + t + "\" is not a whole number from 0 to 99");
    }
    // Without a Value column the line is worth 0; the amount is kept in cents and may be at most
    // 999999, that is 9999.99 dollars.
    const std::string v = c.value >= 0 ? field_at(row, c.value) : "0";
    if (!parse_dollars(v, &p.cents) || p.cents > 999999)
      return fail(row.line, "personal line: value \"" + v + "\" is not an amount from 0 to 9999.99");
    // Repeats within the file are dropped here; lines already in the personal table are dropped
    // later, in import_collection.
    for (const PersonalLine& q : plan->personal)
      if (q.key() == p.key()) return;  // an identical line: merged
    plan->personal.push_back(p);
  }

 private:
  ImportContext& cx_;
  const ImportOptions& o_;
  ImportOutcome* out_;
};

// Reads the personal table's lines, skipping those marked for deletion, with texts trimmed as
// personal_row trims them so that keys compare; reading stops at the first record it cannot reach.
bool personal_lines(ImportContext& cx, std::vector<PersonalLine>* out, std::string* why) {
  const std::string name = personal_name(*cx.ed);
  if (tbl_open(name) < 0) {
    *why = "cannot open " + name;
    return false;
  }
  const int year = fld_ref("YEAR"), type = fld_ref("CARD_TYPE"), number = fld_ref("CARD_NO");
  const int fname = fld_ref("FNAME"), lname = fld_ref("LNAME"), quantity = fld_ref("QUANTITY");
  const int condition = fld_ref("CONDITION"), value = fld_ref("TOT_VALUE");
  for (int32_t rec = 1; rec <= tbl_reccount(); ++rec) {
    if (tbl_go(rec) != kTblOk) break;
    if (tbl_is_deleted()) continue;
    PersonalLine p;
    p.year = whole_number(fld_double(year));
    p.card_type = trim_blanks(fld_str(type));
    p.card_no = whole_number(fld_double(number));
    p.fname = trim_blanks(fld_str(fname));
    p.lname = trim_blanks(fld_str(lname));
    p.quantity = whole_number(fld_double(quantity));
    p.condition = trim_blanks(fld_str(condition));
    p.cents = cents_of_text(fld_str(value), fld_double(value));
    out->push_back(p);
  }
  tbl_close();
  return true;
}

// Writes the new counts into the copy of the quantity table, padded first as
// the program pads it when it opens the table.
bool write_counts(ImportContext& cx, bool complete_sets,
                  const std::vector<std::pair<int32_t, std::array<int8_t, 5>>>& records, std::string* why) {
  std::string host;
  // The counts go into a staged copy of the quantity table, whose path staged returns, and never
  // into the table itself.
  if (!staged(cx, quantity_name(cx.drive, complete_sets, *cx.ed), &host, why)) return false;
  if (tbl_open(host) < 0) {
    *why = "cannot open the copy of " + quantity_name(cx.drive, complete_sets, *cx.ed);
    return false;
  }
  // last is the larger of the program's padding and the highest record to be written, so every
  // record stored into exists once the blank records are appended.
  int32_t last = quantity_padding(complete_sets, tbl_reccount(), *cx.ed);
  for (const auto& r : records) last = std::max(last, r.first);
  append_blank_records(last);
  std::vector<std::pair<int32_t, std::array<int8_t, 5>>> sorted = records;
  // The records are sorted by record number, then each condition column is stored for all of them
  // in one bulk call; the first column that fails stops the rest.
  std::sort(sorted.begin(), sorted.end());
  std::vector<int32_t> recs;
  for (const auto& r : sorted) recs.push_back(r.first);
  bool stored = true;
  for (int k = 0; k < 5 && stored; ++k) {
    std::vector<double> counts;
    for (const auto& r : sorted) counts.push_back(static_cast<double>(r.second[static_cast<size_t>(k)]));
    stored = tbl_store_numbers(recs.data(), counts.data(), static_cast<int32_t>(recs.size()),
                               fld_ref(kConditionFields[k])) == 0;
  }
  tbl_close();
  if (!stored) *why = "cannot write the copy of " + quantity_name(cx.drive, complete_sets, *cx.ed);
  return stored;
}

bool write_set_totals(ImportContext& cx, const std::map<size_t, Totals>& totals, std::string* why) {
  std::string host;
  const std::string name = catalog_name(cx.drive, *cx.ed);
  if (!staged(cx, name, &host, why)) return false;
  if (tbl_open(host) < 0) {
    *why = "cannot open the copy of " + name;
    return false;
  }
  const int value = fld_ref("TOTALVALUE"), cards = fld_ref("TOTALCARDS");
  for (const auto& [index, t] : totals) {
    // cx.sets keeps each set's record in the catalogue table, so the map's index leads to the row
    // to rewrite.
    const int32_t rec = cx.sets[index].record;
    tbl_go(rec);
    RecordFields f;
    // The value is stored in cents, the unit in which import_collection compares it with
    // set.total_value.
    f.put(value, static_cast<double>(t.cents));
    f.put(cards, static_cast<double>(t.copies));
    if (!f.ok || tbl_write(rec) != 0) {
      tbl_close();
      *why = "cannot write the copy of " + name;
      return false;
    }
  }
  tbl_close();
  return true;
}

bool write_personal(ImportContext& cx, const std::vector<PersonalLine>& added, std::string* why) {
  std::string host;
  const std::string name = personal_name(*cx.ed);
  if (!staged(cx, name, &host, why)) return false;
  if (tbl_open(host) < 0) {
    *why = "cannot open the copy of " + name;
    return false;
  }
  for (const PersonalLine& p : added) {
    tbl_go(0);
    RecordFields f;
    f.put(fld_ref("YEAR"), static_cast<double>(p.year));
    f.put(fld_ref("CARD_TYPE"), p.card_type);
    f.put(fld_ref("CARD_NO"), static_cast<double>(p.card_no));
    f.put(fld_ref("FNAME"), p.fname);
    f.put(fld_ref("LNAME"), p.lname);
    f.put(fld_ref("QUANTITY"), static_cast<double>(p.quantity));
    f.put(fld_ref("CONDITION"), p.condition);
    f.put(fld_ref("TOT_VALUE"), static_cast<double>(p.cents) / 100.0);
    // Each line is appended as a new record after the current last one.
    if (!f.ok || tbl_write(tbl_reccount() + 1) != 0) {
      tbl_close();
      *why = "cannot write the copy of " + name;
      return false;
    }
  }
  // The totals the collection summary shows beside the sets, summed as the
  // editor sums them when it is left.
  const PersonalTotals sum = add_up_personal_file();
  // The sum is taken while the copy holding the new lines is still open, and only then is it
  // closed.
  tbl_close();
  const std::string totals = personal_totals_name(cx.drive, *cx.ed);
  if (!staged(cx, totals, &host, why)) return false;
  if (tbl_open(host) < 0) {
    *why = "cannot open the copy of " + totals;
    return false;
  }
  // The totals go into record 1; the value here is in cents, unlike TOT_VALUE above, which is
  // stored in dollars.
  tbl_go(1);
  RecordFields f;
  f.put(fld_ref("TOTALVALUE"), static_cast<double>(sum.cents));
  f.put(fld_ref("TOTALCARDS"), static_cast<double>(sum.cards));
  const bool ok = f.ok && tbl_write(1) == 0;
  tbl_close();
  if (!ok) *why = "cannot write the copy of " + totals;
  return ok;
}

}  // namespace

// Returns 0 when the import is done or nothing needs writing, 1 when the file has errors (nothing
// is written then), and 2 when a table cannot be read or written.
int import_collection(ImportContext& cx, const CsvInput& csv, const ImportOptions& o, ImportOutcome* out) {
  Checker check(cx, o, out);
  if (csv.rows.empty()) {
    check.fail(1, "the file holds no heading");
    return 1;
  }
  Columns c;
  if (!check.columns(csv.rows[0], &c)) return 1;
  Plan plan;
  for (size_t r = 1; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    // Without a Source column every row is a catalogue row; personal rows are known only in the
    // export form, so a plain-form file that names them fails.
    const std::string source = c.source >= 0 ? field_at(row, c.source) : "catalogue";
    if (source == "catalogue" || source.empty()) {
      check.catalogue_row(row, c, &plan);
    } else if (source == "personal" && c.export_form) {
      check.personal_row(row, c, &plan);
    } else {
      check.fail(row.line, "unknown source \"" + source + "\" (catalogue or personal)");
    }
  }
  // The new counts, set by set; --add checks each sum against the 9 the screens allow.
  std::map<size_t, SetCards> sets;
  std::string why;
  // Each set that has a card in the plan is read once, and its counts are then changed in place;
  // before keeps the old counts so the totals can be compared.
  for (const auto& [key, given] : plan.cards) {
    if (sets.count(key.first)) continue;
    if (!read_set_cards(cx, cx.sets[key.first], &sets[key.first], &why)) {
      out->errors.push_back(why);
      return 2;
    }
  }
  std::map<size_t, SetCards> before = sets;
  std::map<bool, std::vector<std::pair<int32_t, std::array<int8_t, 5>>>> writes;
  int64_t cards_changed = 0;
  for (const auto& [key, given] : plan.cards) {
    const CatalogEntry& set = cx.sets[key.first];
    auto& counts = sets[key.first].counts[static_cast<size_t>(key.second)];
    const auto old = counts;
    for (int k = 0; k < 5; ++k) {
      const size_t ks = static_cast<size_t>(k);
      // Replace mode sets every condition, using 0 where the file named none; --add only adds to
      // the conditions given. With 7 held and 3 added the sum is 10, which fails at the line that
      // gave the 3 and leaves that condition at 7.
      if (!o.add) {
        counts[ks] = static_cast<int8_t>(given.given[k] ? given.counts[k] : 0);
      } else if (given.given[k]) {
        const int sum = counts[ks] + given.counts[k];
        if (sum > 9) {
          check.fail(given.line[k], "card " + std::to_string(set.first_card + key.second) + " of " +
                                        cp437_to_utf8(set.name) + " would hold " + std::to_string(sum) + " " +
                                        kConditionNames[k] + " copies; at most 9 are kept");
          continue;
        }
        counts[ks] = static_cast<int8_t>(sum);
      }
    }
    // Only changed cards are written, grouped by which quantity table the set uses (complete sets
    // or regular), at the record card_place gives for the card.
    if (counts != old) {
      ++cards_changed;
      writes[set.complete_sets].push_back({card_place(set, key.second).quantity_record, counts});
    }
  }
  std::vector<PersonalLine> existing, added;
  // The personal table is read only when the file has personal lines; lines already stored,
  // matched by key, are not added again.
  if (!plan.personal.empty() && !personal_lines(cx, &existing, &why)) {
    out->errors.push_back(why);
    return 2;
  }
  for (const PersonalLine& p : plan.personal) {
    const bool there = std::any_of(existing.begin(), existing.end(),
                                   [&](const PersonalLine& q) { return q.key() == p.key(); });
    if (!there) added.push_back(p);
  }
  // Every check ends here, before anything is written, so one bad row leaves all the tables
  // untouched.
  if (!out->errors.empty()) return 1;

  std::map<size_t, Totals> totals;
  for (const auto& [index, cards] : sets) {
    const Totals was = totals_of(before[index]), now = totals_of(cards);
    const CatalogEntry& set = cx.sets[index];
    // A set's totals are rewritten when the counts changed them or when the stored totals differ
    // from the recomputed ones, so the stored totals of a touched set are corrected as well.
    if (was.copies == now.copies && was.cents == now.cents && set.total_cards == now.copies &&
        set.total_value == now.cents)
      continue;
    totals[index] = now;
    out->report.push_back(cp437_to_utf8(set.name) + ": " + totals_text({set.total_cards, set.total_value}) +
                          " -> " + totals_text(now));
  }
  out->report.push_back(std::to_string(cards_changed) + " cards changed in " + std::to_string(totals.size()) +
                        " sets; " + std::to_string(added.size()) + " personal-file lines added");
  // A dry run stops after the report, as does an import that changes nothing.
  if (o.dry_run || (cards_changed == 0 && totals.empty() && added.empty())) return 0;

  // The count tables are written first, then the set totals, then the personal lines, each into a
  // staged copy; any failure returns 2 before the journal is committed.
  for (const auto& [complete, records] : writes)
    if (!write_counts(cx, complete, records, &why)) {
      out->errors.push_back(why);
      return 2;
    }
  if ((!totals.empty() && !write_set_totals(cx, totals, &why)) ||
      (!added.empty() && !write_personal(cx, added, &why))) {
    out->errors.push_back(why);
    return 2;
  }
  if (!cx.journal->commit(&why)) {
    out->errors.push_back(why);
    return 2;
  }
  return 0;
}
