/*
 * Opens each table of an edition through the table layer, checks its field layout, then checks the
 * tables against one another, collecting every finding as a line of text in a CheckResult instead
 * of stopping. check_edition builds a Checker whose run calls the checks in a fixed order: the
 * configuration first, because the catalogue checks read its MAXCARDS and edition record; then the
 * catalogue, whose check_set fills the per-name maps that check_names reads; then the indexes, the
 * stars and the personal file. Stored totals are recomputed with sample_copy_value, and an old
 * football quantity table is checked in the shape the program gives it after converting it.
 */
#include "tools/sample/check_edition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tools/sample/football_layout.h"
#include "tools/sample/sample_edition.h"

namespace {

// Strips trailing blanks only, since fixed-width fields are stored padded.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Changes ASCII letters only.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

// Whole numbers as the program takes them: the stored text, truncated.
int64_t whole(const std::string& text) { return static_cast<int64_t>(std::strtod(text.c_str(), nullptr)); }

// Cents from a dollar text with up to two decimals, without binary rounding.
int64_t cents_of(const std::string& text) {
  std::string t = rtrim(text);
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.erase(0, 1);
  auto dot = t.find('.');
  std::string frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  frac.resize(2, '0');
  int64_t v = std::atoll(t.substr(0, dot).c_str()) * 100 + std::atoll(frac.substr(0, 2).c_str());
  return negative ? -v : v;
}

// A table read into memory: the requested fields of every record as stored.
struct Table {
  std::string file;
  std::vector<std::vector<std::string>> rows;
  // One flag per row, in the same order as rows.
  std::vector<bool> deleted;
  // ok is false when the file does not open or a requested field is missing, and rows is then
  // empty.
  bool ok = false;
  // Records are 1-based, like the table's own record numbers, and fields come in the order they
  // were requested.
  const std::string& at(size_t rec, size_t field) const { return rows[rec - 1][field]; }
  size_t count() const { return rows.size(); }
};

class Checker {
 public:
  Checker(const std::string& dir, const Edition& ed, const CheckOptions& opt)
      : dir_(dir.empty() || dir.back() == '/' ? dir : dir + "/"), ed_(ed), opt_(opt) {}

  CheckResult run();

 private:
  void problem(const std::string& text) { result_.problems.push_back(text); }
  Table read(const std::string& name, const std::vector<FieldSpec>& layout,
             const std::vector<std::string>& fields);
  void check_config();
  void check_catalog();
  void see_football_layout_change();
  void check_set(size_t r);
  void check_names();
  void check_indexes();
  void check_stars();
  void check_personal();
  const Table& names_for(char letter) const { return letter == 'C' ? set_names_ : players_; }

  std::string dir_;
  const Edition& ed_;
  CheckOptions opt_;
  CheckResult result_;
  Table user_, edition_, catalog_, complete_values_, quantities_, complete_quantities_, players_, set_names_;
  std::map<char, Table> values_;
  // Stays 0 until check_config reads MAXCARDS, and check_set skips the MAXCARDS test while it is
  // 0.
  int maxcards_ = 0;
  // Per name record: catalogue records with its cards, and its cards' positions in their sets.
  std::map<size_t, std::set<size_t>> sets_of_name_;
  std::map<size_t, std::set<int64_t>> positions_of_name_;
};

Table Checker::read(const std::string& name, const std::vector<FieldSpec>& layout,
                    const std::vector<std::string>& fields) {
  Table t;
  t.file = name;
  // The calls that follow take no handle and act on this open table, which is closed before
  // returning.
  int ref = tbl_open(dir_ + name);
  if (ref < 0) {
    problem(name + ": cannot be opened");
    return t;
  }
  // Each field of the layout must be there with its type and width.
  for (const FieldSpec& f : layout) {
    int i = fld_ref(f.name);
    if (i < 0) {
      problem(name + ": field " + f.name + " is missing");
      continue;
    }
    // Each layout mismatch is reported, and checking goes on with the next field.
    if (fld_type(i) != f.type || fld_width(i) != f.width || fld_decimals(i) != f.decimals)
      problem(name + ": field " + f.name + " is " + fld_type(i) + std::to_string(fld_width(i)) + "." +
              std::to_string(fld_decimals(i)) + ", not " + f.type + std::to_string(f.width) + "." +
              std::to_string(f.decimals));
  }
  std::vector<int> refs;
  for (const std::string& f : fields) refs.push_back(fld_ref(f));
  // Rows are read only when every requested field exists; otherwise ok stays false.
  bool complete = std::find(refs.begin(), refs.end(), -1) == refs.end();
  int32_t n = tbl_reccount();
  // Reads from record 1 forward, stopping at the end or once past the count taken before reading.
  if (complete && n > 0 && tbl_go(1) == kTblOk) {
    do {
      std::vector<std::string> row;
      for (int i : refs) row.push_back(fld_str(i));
      t.rows.push_back(std::move(row));
      t.deleted.push_back(tbl_is_deleted() != 0);
    } while (tbl_skip(1) == kTblOk && tbl_recno() <= n);
  }
  // A skip that failed before the last record shows up here as a shortfall.
  if (static_cast<int32_t>(t.rows.size()) != n && complete)
    problem(name + ": not every record could be read");
  tbl_close();
  t.ok = complete;
  return t;
}

void Checker::check_config() {
  // Fields 0, 1 and 2 are PRINTER, DATADIR and FF, in the order requested.
  user_ = read(user_config_name(), user_config_fields(), {"PRINTER", "DATADIR", "FF"});
  if (user_.ok && user_.count() != 1) problem(user_.file + ": must hold exactly one record");
  if (user_.ok && user_.count() >= 1) {
    static const std::set<std::string> printers = {"LPT1", "LPT2", "LPT3", "COM1",
                                                   "COM2", "COM3", "FILE", "SCRN"};
    if (!printers.count(rtrim(user_.at(1, 0)))) problem(user_.file + ": PRINTER is not a destination");
    // Only the first character of DATADIR is checked: blank, or a drive letter A to Z.
    char d = user_.at(1, 1)[0];
    if (d != ' ' && !(d >= 'A' && d <= 'Z'))
      problem(user_.file + ": DATADIR is neither blank nor a drive letter");
    if (user_.at(1, 2) != "Y" && user_.at(1, 2) != "N") problem(user_.file + ": FF is neither Y nor N");
  }
  edition_ = read(edition_config_name(ed_), edition_config_fields(),
                  {"FILENAME", "FIRSTCARD", "VALFILE1", "BEG_NO1", "BEG_CARDS1", "NO_CARDS1", "VALFILE2",
                   "BEG_NO2", "BEG_CARDS2", "NO_CARDS2", "VALFILE3", "BEG_NO3", "BEG_CARDS3", "NO_CARDS3",
                   "CARDSSIZE", "CARDCSIZE", "MAXCARDS"});
  if (edition_.ok && edition_.count() != 1) problem(edition_.file + ": must hold exactly one record");
  if (!edition_.ok || edition_.count() < 1) return;
  // Field 16 is MAXCARDS, the last one requested.
  maxcards_ = static_cast<int>(whole(edition_.at(1, 16)));
  if (maxcards_ < 2 || maxcards_ > 1724) problem(edition_.file + ": MAXCARDS must be 2 to 1724");
}

// Where the edition's configuration and the catalogue meet: the work file must
// be the record find_set_record would update, with the same segments.
void check_work_file(const Table& cfg, const Table& cat, CheckResult* result) {
  // Matches by prefix as find_set_record does: only the first catalogue record whose name begins
  // with the configured FILENAME is compared.
  std::string name = rtrim(cfg.at(1, 0));
  for (size_t r = 1; r <= cat.count(); ++r) {
    if (cat.at(r, 0).compare(0, name.size(), name) != 0) continue;
    for (size_t k = 0; k < 3; ++k) {
      // Field 2 + 4k is segment k+1's table letter, followed by its start, first quantity record
      // and count; for k = 1 these are fields 6 to 9 in both tables. Only the first character of
      // the letter field counts.
      bool same = cfg.at(1, 2 + 4 * k).substr(0, 1) == cat.at(r, 2 + 4 * k).substr(0, 1);
      for (size_t j = 1; j < 4; ++j)
        same = same && whole(cfg.at(1, 2 + 4 * k + j)) == whole(cat.at(r, 2 + 4 * k + j));
      if (!same)
        result->problems.push_back(cfg.file + ": segment " + std::to_string(k + 1) +
                                   " differs from the catalogue's " + name);
    }
    if (whole(cfg.at(1, 1)) != whole(cat.at(r, 1)))
      result->problems.push_back(cfg.file + ": FIRSTCARD differs from the catalogue");
    return;
  }
  // Reached only when no catalogue record matches.
  result->problems.push_back(cfg.file + ": work file " + name + " is not in the catalogue");
}

void Checker::check_catalog() {
  catalog_ = read(catalog_name(ed_), set_catalog_fields(),
                  {"FILENAME", "FIRSTCARD", "SETVALFIL1", "SETBEG1", "SETBEGCRD1", "SETNOCARD1", "SETVALFIL2",
                   "SETBEG2", "SETBEGCRD2", "SETNOCARD2", "SETVALFIL3", "SETBEG3", "SETBEGCRD3", "SETNOCARD3",
                   "TOTALVALUE", "TOTALCARDS", "SETYEAR", "MAKER"});
  // Regular value tables are lettered '1' up to value_tables; the complete-sets table C has its
  // own layout.
  for (int t = 1; t <= ed_.value_tables; ++t) {
    char letter = static_cast<char>('0' + t);
    values_[letter] = read(value_file_name(letter, ed_), value_file_fields(false), {"PLAYER", "BASE"});
  }
  values_['C'] = read(value_file_name('C', ed_), value_file_fields(true), {"PLAYER", "BASE"});
  quantities_ = read(quantity_name(false, ed_), quantity_file_fields(),
                     {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"});
  // An old football table is seen by the program in the new layout: its
  // first opening inserts the gained runs as blank records.
  if (quantities_.ok && ed_.number == 2 &&
      static_cast<int64_t>(quantities_.count()) >= kFootballOldShortest &&
      static_cast<int64_t>(quantities_.count()) <= kFootballOldLongest)
    see_football_layout_change();
  complete_quantities_ = read(quantity_name(true, ed_), quantity_file_fields(),
                              {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"});
  players_ = read(player_table_name(ed_), player_table_fields(),
                  {"FNAME", "LNAME", "SCARDNO", "DUP", "SET1", "SET2"});
  set_names_ = read(set_name_table_name(ed_), set_name_table_fields(), {"FNAME", "LNAME", "SCARDNO"});
  if (!catalog_.ok) return;
  result_.sets = static_cast<int>(catalog_.count());
  // CARDSSIZE (field 14) and CARDCSIZE (field 15) must equal the record counts; for an old
  // football table that count is the converted one.
  if (edition_.ok && edition_.count() >= 1) {
    if (whole(edition_.at(1, 14)) != static_cast<int64_t>(quantities_.count()))
      problem(edition_.file + ": CARDSSIZE is not the length of " + quantities_.file);
    if (whole(edition_.at(1, 15)) != static_cast<int64_t>(complete_quantities_.count()))
      problem(edition_.file + ": CARDCSIZE is not the length of " + complete_quantities_.file);
    check_work_file(edition_, catalog_, &result_);
  }
  // Each condition count must lie between 0 and 9.
  for (const Table* q : {&quantities_, &complete_quantities_}) {
    for (size_t r = 1; r <= q->count(); ++r) {
      for (size_t k = 0; k < 5; ++k) {
        int64_t n = whole(q->at(r, k));
        if (n < 0 || n > 9)
          problem(q->file + ": record " + std::to_string(r) + " holds a count outside 0 to 9");
      }
    }
  }
  int complete_entries = 0;
  std::vector<std::pair<int64_t, int64_t>> used;  // quantity ranges of the regular sets
  for (size_t r = 1; r <= catalog_.count(); ++r) {
    std::string name = rtrim(catalog_.at(r, 0));
    // find_set_record takes the first record whose name begins with the set's.
    for (size_t s = 1; s < r; ++s) {
      // An earlier "1991 Topps Traded" shadows a later "1991 Topps", because its name begins with
      // the later one's.
      if (catalog_.at(s, 0).compare(0, name.size(), name) == 0)
        problem(catalog_.file + ": record " + std::to_string(r) + " (" + name + ") is shadowed by record " +
                std::to_string(s));
    }
    if (catalog_.at(r, 2)[0] == 'C') ++complete_entries;
    // Every record is checked, whether shadowed or not.
    check_set(r);
    if (catalog_.at(r, 2)[0] == 'C') continue;
    // Collects the quantity ranges of segments with cards; the breaks stop after an empty segment
    // 1 or 2, as check_set does.
    for (size_t k = 0; k < 3; ++k) {
      int64_t n = whole(catalog_.at(r, 5 + 4 * k));
      if (n > 0)
        used.emplace_back(whole(catalog_.at(r, 4 + 4 * k)), whole(catalog_.at(r, 4 + 4 * k)) + n - 1);
      if (k == 0 && n <= 0) break;
      if (k == 1 && n <= 0) break;
    }
  }
  if (complete_entries != 1)
    problem(catalog_.file + ": there must be one complete-sets entry, there are " +
            std::to_string(complete_entries));
  std::sort(used.begin(), used.end());
  // Sorting by start lets each range be compared with the one before it, and an overlap is
  // reported at the later start.
  for (size_t i = 1; i < used.size(); ++i) {
    if (used[i].first <= used[i - 1].second)
      problem(quantity_name(false, ed_) + ": records " + std::to_string(used[i].first) +
              " on belong to two sets");
  }
}

// An old football table as the program leaves it on first opening it: the
// gained runs inserted as blank records, then blank records up to CARDSSIZE.
// That length must be past the old ones, or every later opening would shift
// the records again.
void Checker::see_football_layout_change() {
  // Rows and deletion flags are shifted alike, with blank filler records.
  quantities_.rows = to_new_football_layout(quantities_.rows, std::vector<std::string>(5, ""));
  quantities_.deleted = to_new_football_layout(quantities_.deleted, false);
  if (!edition_.ok || edition_.count() < 1) return;
  const int64_t size = whole(edition_.at(1, 14));
  if (size <= kFootballOldLongest) {
    problem(edition_.file + ": CARDSSIZE " + std::to_string(size) + " keeps " + quantities_.file +
            " within its old lengths, so each opening would change its layout again");
    return;
  }
  quantities_.rows.resize(static_cast<size_t>(size), std::vector<std::string>(5, ""));
  quantities_.deleted.resize(static_cast<size_t>(size), false);
}

// One catalogue record: its segments, names and stored totals.
void Checker::check_set(size_t r) {
  std::string where = catalog_.file + ": record " + std::to_string(r) + " (" + rtrim(catalog_.at(r, 0)) + ")";
  char first_letter = catalog_.at(r, 2)[0];
  bool complete = first_letter == 'C';
  // A complete entry reads the complete quantities, and a regular one reads the regular
  // quantities.
  const Table& qty = complete ? complete_quantities_ : quantities_;
  int64_t cards = 0, value = 0, position = 0;
  for (size_t k = 0; k < 3; ++k) {
    int64_t n = whole(catalog_.at(r, 5 + 4 * k));
    // Segment 2 counts only with cards; segment 3 only when segment 2 has them too.
    if (k > 0 && (n <= 0 || whole(catalog_.at(r, 9)) <= 0)) break;
    if (k == 0 && n <= 0) {
      problem(where + ": segment 1 has no cards");
      return;
    }
    char letter = catalog_.at(r, 2 + 4 * k)[0];
    auto vt = values_.find(letter);
    // A complete entry must name table C in each counted segment, and a regular record must never
    // name it; an unknown or unreadable table also ends the check of this record.
    if (vt == values_.end() || !vt->second.ok || (complete != (letter == 'C'))) {
      problem(where + ": segment " + std::to_string(k + 1) + " names value table '" + std::string(1, letter) +
              "'");
      return;
    }
    const Table& val = vt->second;
    int64_t beg = whole(catalog_.at(r, 3 + 4 * k)), beg_card = whole(catalog_.at(r, 4 + 4 * k));
    // Starts and ends are 1-based record numbers, so a segment of 10 starting at 95 needs a table
    // of at least 104 records.
    if (beg < 1 || beg + n - 1 > static_cast<int64_t>(val.count())) {
      problem(where + ": segment " + std::to_string(k + 1) + " runs outside " + val.file);
      return;
    }
    if (beg_card < 1 || beg_card + n - 1 > static_cast<int64_t>(qty.count())) {
      problem(where + ": segment " + std::to_string(k + 1) + " runs outside " + qty.file);
      return;
    }
    const Table& names = names_for(letter);
    for (int64_t i = 0; i < n; ++i) {
      // position is the card's 1-based place within the whole set, counted across segments.
      ++position;
      size_t vrec = static_cast<size_t>(beg + i);
      int64_t who = whole(val.at(vrec, 0)), base = whole(val.at(vrec, 1));
      if (base < 0) problem(val.file + ": record " + std::to_string(vrec) + " has a negative BASE");
      if (who < 1 || who > static_cast<int64_t>(names.count())) {
        problem(val.file + ": record " + std::to_string(vrec) + " names record " + std::to_string(who) +
                " outside " + names.file);
      } else {
        size_t w = static_cast<size_t>(who);
        std::string shown = compose_display_name(names.at(w, 2), names.at(w, 0), names.at(w, 1));
        if (shown.size() > 28)
          problem(names.file + ": record " + std::to_string(w) + " shows as \"" + shown +
                  "\", longer than 28");
        // Only regular sets feed the SET1/SET2 check and the DUP position check.
        if (!complete) {
          sets_of_name_[w].insert(r);
          positions_of_name_[w].insert(position);
        }
      }
      for (size_t c = 0; c < 5; ++c) {
        int64_t count = whole(qty.at(static_cast<size_t>(beg_card + i), c));
        cards += count;
        // The value is recomputed by the same rule the builder uses, so stored totals must match
        // exactly.
        if (count > 0) value += count * sample_copy_value(base, static_cast<int>(c));
      }
    }
  }
  if (position >= maxcards_ && maxcards_ > 0)
    problem(where + ": " + std::to_string(position) + " cards, not below MAXCARDS " +
            std::to_string(maxcards_));
  // result_.cards counts only regular cards, while owned_cards adds each record's stored
  // TOTALCARDS, the complete entry included.
  if (!complete) result_.cards += position;
  result_.owned_cards += whole(catalog_.at(r, 15));
  // The early returns above skip this comparison.
  if (whole(catalog_.at(r, 14)) != value || whole(catalog_.at(r, 15)) != cards)
    problem(where + ": totals " + rtrim(catalog_.at(r, 14)) + " cents, " + rtrim(catalog_.at(r, 15)) +
            " cards; the tables give " + std::to_string(value) + " cents, " + std::to_string(cards) +
            " cards");
}

void Checker::check_names() {
  if (!players_.ok) return;
  const Table& p = players_;
  size_t n = p.count(), players = 0;
  while (players < n && p.at(players + 1, 2) == "    ") ++players;
  result_.players = static_cast<int>(players);
  if (players == 0) problem(p.file + ": no players before the first other record");
  for (size_t r = players + 1; r <= n; ++r) {
    if (p.at(r, 2) == "    ")
      problem(p.file + ": record " + std::to_string(r) + " is a player after the first record that is not");
  }
  // Last names must not decrease when compared in upper case; ties are allowed.
  for (size_t r = 2; r <= players; ++r) {
    if (upper(p.at(r, 1)) < upper(p.at(r - 1, 1)))
      problem(p.file + ": record " + std::to_string(r) + " (" + rtrim(p.at(r, 1)) +
              ") is out of last-name order");
  }
  // SET1 and SET2 must equal the first and last catalogue record holding the name's cards; a name
  // with no cards is not checked.
  for (size_t r = 1; r <= n; ++r) {
    auto cards = sets_of_name_.find(r);
    int64_t set1 = whole(p.at(r, 4)), set2 = whole(p.at(r, 5));
    if (cards != sets_of_name_.end()) {
      int64_t lo = static_cast<int64_t>(*cards->second.begin()),
              hi = static_cast<int64_t>(*cards->second.rbegin());
      if (set1 != lo || set2 != hi)
        problem(p.file + ": record " + std::to_string(r) + " has SET1/SET2 " + std::to_string(set1) + "-" +
                std::to_string(set2) + ", its cards lie in sets " + std::to_string(lo) + "-" +
                std::to_string(hi));
    }
    // The DUP checks apply to players only.
    if (r > players) continue;
    // A later record of the same name must be announced by DUP, and a DUP
    // record must have one whose SCARDNO is the position of its cards.
    size_t later = 0;
    // Finds the first later record with the same first and last name as stored, blanks included.
    for (size_t j = r + 1; j <= n && !later; ++j) {
      if (p.at(j, 0) == p.at(r, 0) && p.at(j, 1) == p.at(r, 1)) later = j;
    }
    // DUP is marked by an X in its first character.
    bool dup = p.at(r, 3)[0] == 'X';
    std::string who = rtrim(p.at(r, 0)) + " " + rtrim(p.at(r, 1));
    if (dup && !later) problem(p.file + ": " + who + " is marked DUP without a second record");
    if (!dup && later) problem(p.file + ": " + who + " has a second record but no DUP mark");
    if (dup && later) {
      int64_t pos = whole(p.at(later, 2));
      auto at = positions_of_name_.find(later);
      if (pos < 1) problem(p.file + ": second record of " + who + " has no card position in SCARDNO");
      // All of the second record's cards must sit at that one position; positions are kept as a
      // set, so the same position in several sets counts once.
      if (at != positions_of_name_.end() && (at->second.size() != 1 || *at->second.begin() != pos))
        problem(p.file + ": second record of " + who + " gives position " + std::to_string(pos) +
                ", its cards lie elsewhere");
    }
  }
}

void Checker::check_indexes() {
  if (!catalog_.ok) return;
  for (int order = 1; order <= 3; ++order) {
    std::string ndx = catalog_index_name(order, ed_);
    std::vector<size_t> walk;
    // The catalogue is reopened for each order, together with that order's index.
    if (tbl_open(dir_ + catalog_.file) < 0) return;
    if (idx_open(dir_ + ndx) < 0) {
      problem(ndx + ": cannot be opened");
    } else if (tbl_top() == kTblOk) {
      // Walks the records in index order; the count guard stops an index that would list more
      // records than the table holds.
      do walk.push_back(static_cast<size_t>(tbl_recno()));
      while (tbl_skip(1) == kTblOk && walk.size() <= catalog_.count());
    }
    tbl_close();
    if (walk.empty()) continue;
    std::vector<size_t> sorted = walk;
    std::sort(sorted.begin(), sorted.end());
    // The walk must be a permutation of 1 to the record count.
    bool every = sorted.size() == catalog_.count();
    for (size_t i = 0; every && i < sorted.size(); ++i) every = sorted[i] == i + 1;
    if (!every) problem(ndx + ": does not list every catalogue record once");
    for (size_t i = 1; i < walk.size(); ++i) {
      int64_t y0 = whole(catalog_.at(walk[i - 1], 16)), y1 = whole(catalog_.at(walk[i], 16));
      std::string m0 = upper(catalog_.at(walk[i - 1], 17)), m1 = upper(catalog_.at(walk[i], 17));
      // Order 1 is by SETYEAR newest first, order 2 oldest first and order 3 by MAKER regardless
      // of case; only the first break is reported.
      bool in_order = order == 1 ? y0 >= y1 : order == 2 ? y0 <= y1 : m0 <= m1;
      if (!in_order) {
        problem(ndx + ": record " + std::to_string(walk[i]) + " is out of order");
        break;
      }
    }
    if (opt_.index_dump.empty()) continue;
    // The same order through an independent reader.
    std::string cmd = "'" + opt_.index_dump + "' '" + dir_ + ndx + "' X 2>/dev/null";
    std::vector<size_t> dumped;
    if (FILE* f = popen(cmd.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, f)) {
        std::string s = rtrim(std::string(line).substr(0, std::string(line).find('\n')));
        dumped.push_back(static_cast<size_t>(std::atoll(s.substr(s.rfind(' ') + 1).c_str())));
      }
      pclose(f);
    }
    // The dumped sequence must equal the walk exactly.
    if (dumped != walk) problem(ndx + ": index_dump lists another order than our index walk");
  }
}

void Checker::check_stars() {
  Table s = read(stars_table_name(ed_), stars_table_fields(), {"FNAME", "LNAME"});
  if (!s.ok) return;
  // Forty records are expected, matching the 20 rising and 20 falling stars that build_sample
  // writes.
  if (s.count() != 40) problem(s.file + ": holds " + std::to_string(s.count()) + " records, not 40");
  for (size_t r = 1; r <= s.count(); ++r) {
    if (rtrim(s.at(r, 1)).empty()) problem(s.file + ": record " + std::to_string(r) + " has no last name");
  }
}

void Checker::check_personal() {
  Table p = read(personal_name(ed_), personal_file_fields(), {"QUANTITY", "TOT_VALUE"});
  Table t = read(personal_totals_name(ed_), personal_totals_fields(), {"TOTALVALUE", "TOTALCARDS"});
  if (!p.ok || !t.ok) return;
  int64_t cents = 0, cards = 0;
  // Deleted records do not count. TOT_VALUE is dollar text turned into cents, while the totals
  // record holds cents.
  for (size_t r = 1; r <= p.count(); ++r) {
    if (p.deleted[r - 1]) continue;
    cards += whole(p.at(r, 0));
    cents += cents_of(p.at(r, 1));
  }
  if (t.count() != 1) {
    problem(t.file + ": must hold exactly one record");
    return;
  }
  if (whole(t.at(1, 0)) != cents || whole(t.at(1, 1)) != cards)
    problem(t.file + ": totals " + rtrim(t.at(1, 0)) + " cents, " + rtrim(t.at(1, 1)) + " cards; " + p.file +
            " gives " + std::to_string(cents) + " cents, " + std::to_string(cards) + " cards");
}

CheckResult Checker::run() {
  // Closing all tables first and last leaves none open from earlier use or after the check.
  tbl_close_all();
  // check_config sets maxcards_ and edition_ for check_catalog, whose check_set fills the name
  // maps that check_names reads.
  check_config();
  check_catalog();
  check_names();
  check_indexes();
  check_stars();
  check_personal();
  tbl_close_all();
  return result_;
}

}  // namespace

// Works like display_name in the sample builder, except that the first name is trimmed and the
// SCARDNO prefix needs a first non-blank character above a blank; SCARDNO "12", first "Joe " and
// last "Smith" give "12   Joe Smith".
std::string compose_display_name(const std::string& scardno, const std::string& first,
                                 const std::string& last) {
  std::string prefix = scardno;
  prefix.resize(4, ' ');
  std::string name;
  size_t p = prefix.find_first_not_of(' ');
  if (p != std::string::npos && prefix[p] > ' ' && prefix[0] != 'X') name = prefix + " ";
  name += rtrim(first) + " " + last;
  return rtrim(name);
}

// Each call builds a new Checker, so no findings carry over between calls.
CheckResult check_edition(const std::string& dir, const Edition& ed, const CheckOptions& options) {
  return Checker(dir, ed, options).run();
}
