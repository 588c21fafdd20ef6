// talhnd-import set: a card set from a checklist. The set gets a record in
// every copy of the catalogue (the program directory's, whose display-order
// indexes take its key, and the data drive's), one value record per card in
// the edition's last regular value table, a name record for each name the
// table does not hold yet, and quantity records past the last ones in use:
// CARDSSIZE grows and the quantity table is padded to it, as the program pads it.
#include <algorithm>
#include <cctype>
#include <map>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/money.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/dos/file_io.h"
#include "platform/table/table.h"
#include "platform/textwin/cp437.h"
#include "tools/import/import_commands.h"

namespace {

// Longer first or last names refuse the row, while a longer maker is cut to kMakerWidth.
constexpr int kFirstNameWidth = 15, kLastNameWidth = 20, kMakerWidth = 15;

// One checklist row. Equality leaves out the line, so the same card repeated with the same name
// and value is accepted, and any difference is an error.
struct ChecklistCard {
  int line = 0;
  std::string fname, lname;  // code page 437
  int64_t base = 0;          // cents
  bool operator==(const ChecklistCard& o) const {
    return fname == o.fname && lname == o.lname && base == o.base;
  }
};

// Orders by first name, then last name, which makes it usable as a std::map key.
struct NameKey {
  std::string fname, lname;
  bool operator<(const NameKey& o) const { return std::tie(fname, lname) < std::tie(o.fname, o.lname); }
};

// The name records: the record of each name, and which are players.
struct NameTable {
  // emplace keeps the lowest record when the same player's name appears more than once.
  std::map<NameKey, int32_t> players;  // first record of each player's name
  std::map<NameKey, int32_t> others;   // names of cards that are not players
  // The table's record count when it was read. New name records are numbered from count + 1
  // upward.
  int32_t count = 0;
};

// Sorts each record by its trimmed SCARDNO. Blank means a player, "X" means a non-player name, and
// any other prefix is ignored. Reading stops at the first record that cannot be reached.
bool read_names(ImportContext& cx, NameTable* t, std::string* why) {
  const std::string name = player_table_name(*cx.ed);
  if (tbl_open(name) < 0) {
    *why = "cannot open " + name;
    return false;
  }
  const int fname = fld_ref("FNAME"), lname = fld_ref("LNAME"), scardno = fld_ref("SCARDNO");
  t->count = tbl_reccount();
  for (int32_t rec = 1; rec <= t->count; ++rec) {
    if (tbl_go(rec) != kTblOk) break;
    // Trimming the padded fields lets them match the trimmed names taken from the CSV.
    const NameKey key{trim_blanks(fld_str(fname)), trim_blanks(fld_str(lname))};
    const std::string prefix = trim_blanks(fld_str(scardno));
    if (prefix.empty()) {
      t->players.emplace(key, rec);
    } else if (prefix == "X") {
      t->others.emplace(key, rec);
    }
  }
  tbl_close();
  return true;
}

// The set's year and maker from its name when not given: "2024-25 Upper Deck".
void year_and_type(const std::string& name, int* year, std::string* type) {
  // A year is taken only from exactly four leading digits, and only when none was given
  // (negative). For example, "2024-25 Upper Deck" gives 2024 and the maker "Upper Deck", the text
  // after the first space. "Topps" gives year 0 and the maker "Topps".
  std::size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  if (*year < 0 && digits == 4) *year = std::stoi(name.substr(0, 4));
  if (type->empty()) {
    const std::size_t space = name.find(' ');
    *type = space == std::string::npos ? name : trim_blanks(name.substr(space + 1));
  }
  if (*year < 0) *year = 0;
}

// The first quantity record free for a new set: past the configured length,
// the table's records and every regular set's records.
int32_t first_free_quantity(const ImportContext& cx, int32_t stored) {
  // Starts from the larger of CARDSSIZE and the table's stored records, then every regular set's
  // last segment record. For example, CARDSSIZE 5000, 5000 records and a segment from 4990 with 20
  // cards give last 5009, so 5010 is returned. int64_t keeps first + count from overflowing.
  int64_t last = std::max<int64_t>(whole_number(settings.CARDSSIZE), stored);
  for (const CatalogEntry& s : cx.sets) {
    // Sets marked complete_sets do not count toward the quantity records in use.
    if (s.complete_sets) continue;
    for (const SetSegment& seg : s.segments)
      last = std::max<int64_t>(last, int64_t{seg.first_quantity} + seg.count - 1);
  }
  return static_cast<int32_t>(last + 1);
}

// -1 tells a table that cannot be opened apart from an empty one, which gives 0.
int32_t reccount_of(const std::string& name) {
  if (tbl_open(name) < 0) return -1;
  const int32_t n = tbl_reccount();
  tbl_close();
  return n;
}

// Closes the open table, so that the caller's early return leaves none open.
bool fail_write(const std::string& what, std::string* why) {
  tbl_close();
  *why = "cannot write the copy of " + what;
  return false;
}

}  // namespace

int import_set(ImportContext& cx, const CsvInput& csv, const ImportOptions& o, ImportOutcome* out) {
  auto fail = [&](int line, const std::string& why) { out->errors.push_back(error_at(o, line, why)); };
  std::string set_name;
  // The length limit applies to the name after conversion to code page 437, and an empty name is
  // refused.
  if (!cp437_exact(o.set_name, &set_name) || set_name.empty() || set_name.size() > kSetNameWidth) {
    out->errors.push_back("talhnd-import: the set name must be 1 to " + std::to_string(kSetNameWidth) +
                          " characters of code page 437");
    return 1;
  }
  // by_name is keyed by the converted name, so only an exact match after conversion counts as a
  // duplicate.
  if (cx.by_name.count(set_name)) {
    out->errors.push_back("talhnd-import: the catalogue already holds a set named \"" + o.set_name + "\"");
    return 1;
  }
  int year = o.year;
  std::string maker;
  if (!cp437_exact(o.type, &maker)) {
    out->errors.push_back("talhnd-import: the card type does not fit code page 437");
    return 1;
  }
  // Fills only what the options left unset, deriving it from the set's name.
  year_and_type(set_name, &year, &maker);
  if (maker.size() > kMakerWidth) maker.resize(kMakerWidth);
  if (csv.rows.empty()) {
    fail(1, "the file holds no heading");
    return 1;
  }
  const Headings h(csv.rows[0]);
  const int card_col = h.find({"card", "card #", "card no", "number", "no", "#"});
  const int name_col = h.find({"name", "player"});
  const int first_col = h.find({"first", "first name"}), last_col = h.find({"last", "last name"});
  const int value_col = h.find({"value", "price", "base"});
  // A Name column or a Last column is needed; First alone is not enough. When Name is present,
  // First and Last are not read.
  if (card_col < 0 || value_col < 0 || (name_col < 0 && last_col < 0)) {
    fail(csv.rows[0].line, "the heading needs a card number, a name (or First and Last) and a value column");
    return 1;
  }
  std::map<int64_t, ChecklistCard> cards;
  for (size_t r = 1; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    int64_t number = 0;
    const std::string number_text = field_at(row, card_col);
    // Numbers outside 0 to 32767 are refused before the name is looked at.
    if (!parse_whole(number_text, &number) || number < 0 || number > 32767) {
      fail(row.line, "card number \"" + number_text + "\" is not a whole number from 0 to 32767");
      continue;
    }
    ChecklistCard card;
    card.line = row.line;
    std::string first, last;
    if (name_col >= 0) {
      std::string whole;
      if (!cp437_exact(field_at(row, name_col), &whole)) {
        fail(row.line, "name \"" + field_at(row, name_col) + "\" does not fit code page 437");
        continue;
      }
      whole = trim_blanks(whole);
      // The split is at the last space. "Wayne Gretzky" gives first "Wayne" and last "Gretzky";
      // "Ken Griffey Jr." gives first "Ken Griffey" and last "Jr."; a single word becomes the last
      // name with an empty first name.
      const std::size_t cut = whole.rfind(' ');
      last = cut == std::string::npos ? whole : whole.substr(cut + 1);
      first = cut == std::string::npos ? "" : trim_blanks(whole.substr(0, cut));
    } else if (!cp437_exact(field_at(row, first_col), &first) ||
               !cp437_exact(field_at(row, last_col), &last)) {
      fail(row.line, "the name does not fit code page 437");
      continue;
    }
    card.fname = trim_blanks(first);
    card.lname = trim_blanks(last);
    // Three limits apply: the field widths, the name as display_name shows it after a four-blank
    // prefix, and first + space + last. Each of the last two must stay within kDisplayNameLimit.
    if (card.fname.size() > kFirstNameWidth || card.lname.size() > kLastNameWidth ||
        display_name("    ", card.fname, card.lname).size() > static_cast<size_t>(kDisplayNameLimit) ||
        card.fname.size() + card.lname.size() + 1 > static_cast<size_t>(kDisplayNameLimit)) {
      fail(row.line,
           "the name is longer than a card shows (" + std::to_string(kDisplayNameLimit) + " characters)");
      continue;
    }
    if (std::string why; !parse_base_value(field_at(row, value_col), o, &card.base, &why)) {
      fail(row.line, why);
      continue;
    }
    // A repeated number with identical content is dropped silently. Different content is reported
    // against the line that first gave the number.
    auto [it, fresh] = cards.emplace(number, card);
    if (!fresh && !(it->second == card))
      fail(row.line, "card " + number_text + " disagrees with line " + std::to_string(it->second.line));
  }
  // A file holding only a heading is refused with this message. It is added only when no row
  // already failed, so failing rows are reported instead.
  if (cards.empty() && out->errors.empty()) fail(csv.rows[0].line, "the checklist holds no cards");
  if (!out->errors.empty()) return 1;

  const int64_t first = cards.begin()->first;
  // The set may span MAXCARDS - 1 numbers from its lowest card. For example, with MAXCARDS 1000
  // and first card 1, card 999 fits (999 - 1 = 998 < 999) and card 1000 is refused. Every card
  // that is too far is reported.
  const int32_t room = settings.MAXCARDS - 1;
  for (const auto& [number, card] : cards)
    if (number - first >= room)
      fail(card.line, "card " + std::to_string(number) + " would make the set longer than the " +
                          std::to_string(room) + " cards the program holds (MAXCARDS " +
                          std::to_string(settings.MAXCARDS) + ")");
  if (!out->errors.empty()) return 1;
  // Gaps count toward the length: cards 5, 7 and 10 give n = 6.
  const auto n = static_cast<int32_t>(cards.rbegin()->first - first + 1);

  std::string why;
  NameTable names;
  if (!read_names(cx, &names, &why)) {
    out->errors.push_back(why);
    return 2;
  }
  // The digit for the edition's count of value tables, such as '3' for 3 tables, names the last
  // regular value table. The new value records are appended there.
  const char letter = static_cast<char>('0' + cx.ed->value_tables);
  const std::string value_name = value_file_name(letter, *cx.ed);
  const std::string plain_catalog = catalog_name(*cx.ed), drive_catalog = catalog_name(cx.drive, *cx.ed);
  const std::string quantities = quantity_name(cx.drive, false, *cx.ed);
  // An unreadable value table gives -1 + 1 = 0, which the check below catches as less than 1.
  const int32_t first_value = reccount_of(value_name) + 1;
  const int32_t quantity_stored = reccount_of(quantities);
  const int32_t plain_count = reccount_of(plain_catalog);
  if (first_value < 1 || quantity_stored < 0 || plain_count < 0) {
    out->errors.push_back("cannot read " + value_name + ", " + quantities + " or " + plain_catalog);
    return 2;
  }
  // The new set takes record plain_count + 1. That number is written into both catalogue copies
  // and into the name records' SET1 and SET2, so the loaded catalogue must hold the same count of
  // sets.
  if (plain_count != static_cast<int32_t>(cx.sets.size())) {
    out->errors.push_back("talhnd-import: " + plain_catalog + " and " + drive_catalog +
                          " hold different numbers of sets; start the program once with the data drive set");
    return 2;
  }
  const int32_t set_record = plain_count + 1;
  const int32_t first_quantity = first_free_quantity(cx, quantity_stored);
  // The new set's last quantity record. For example, first_quantity 5010 and n = 6 give 5015, and
  // CARDSSIZE becomes 5015.
  const int32_t cardssize = first_quantity + n - 1;

  // Each card's name record: a player's own when the name matches one exactly.
  std::vector<int32_t> player_of(static_cast<size_t>(n), 0);
  std::map<NameKey, int32_t> added;  // new name records, in the order appended
  std::vector<NameKey> added_order;
  // A map, so each matched player is counted once and updated once, in record order.
  std::map<int32_t, bool> reused_players;
  int32_t next_name = names.count + 1;
  // Looks a name up in this order: existing player, existing non-player name, name already added
  // for this set, and only then a new record number. A name repeated within the checklist
  // therefore shares one record.
  auto record_for = [&](const NameKey& key) {
    if (auto p = names.players.find(key); p != names.players.end()) {
      reused_players[p->second] = true;
      return p->second;
    }
    if (auto q = names.others.find(key); q != names.others.end()) return q->second;
    if (auto a = added.find(key); a != added.end()) return a->second;
    added[key] = next_name;
    added_order.push_back(key);
    return next_name++;
  };
  int64_t unnamed = 0;
  for (int32_t i = 0; i < n; ++i) {
    auto it = cards.find(first + i);
    // Gaps use the empty NameKey, so all gaps of the set share whichever record that key resolves
    // to.
    if (it == cards.end()) ++unnamed;
    const NameKey key = it == cards.end() ? NameKey{} : NameKey{it->second.fname, it->second.lname};
    player_of[static_cast<size_t>(i)] = record_for(key);
  }
  out->report.push_back("set \"" + o.set_name + "\" (" + std::to_string(year) + ", " + cp437_to_utf8(maker) +
                        "): cards " + std::to_string(first) + " to " + std::to_string(first + n - 1) + ", " +
                        std::to_string(unnamed) + " of them gaps");
  out->report.push_back(std::to_string(added_order.size()) + " new names, " +
                        std::to_string(reused_players.size()) + " players already in " +
                        player_table_name(*cx.ed));
  out->report.push_back("value records " + std::to_string(first_value) + " to " +
                        std::to_string(first_value + n - 1) + " of " + value_name + "; quantity records " +
                        std::to_string(first_quantity) + " to " + std::to_string(cardssize) + "; CARDSSIZE " +
                        std::to_string(whole_number(settings.CARDSSIZE)) + " -> " +
                        std::to_string(cardssize));
  // A dry run stops before anything is staged, so no copy is made and nothing is committed.
  if (o.dry_run) return 0;

  std::string host;
  // Value records.
  if (!staged(cx, value_name, &host, &why) || tbl_open(host) < 0) {
    out->errors.push_back(why.empty() ? "cannot open the copy of " + value_name : why);
    return 2;
  }
  {
    const int player = fld_ref("PLAYER"), base = fld_ref("BASE");
    for (int32_t i = 0; i < n; ++i) {
      auto it = cards.find(first + i);
      // Positioning at record 0 and writing at reccount + 1 appends the record. A gap gets base 0.
      tbl_go(0);
      RecordFields f;
      f.put(player, static_cast<double>(player_of[static_cast<size_t>(i)]));
      f.put(base, static_cast<double>(it == cards.end() ? 0 : it->second.base));
      // Any failed write returns 2, and the caller then abandons every staged copy.
      if (!f.ok || tbl_write(tbl_reccount() + 1) != 0) {
        fail_write(value_name, &why);
        out->errors.push_back(why);
        return 2;
      }
    }
    tbl_close();
  }
  // Name records: new names go after the table's own, marked as no players'
  // ("X": no prefix shown), so the alphabetical player list stays whole; a
  // player whose name matched has the new set within his range of sets.
  if (!added_order.empty() || !reused_players.empty()) {
    const std::string name = player_table_name(*cx.ed);
    if (!staged(cx, name, &host, &why) || tbl_open(host) < 0) {
      out->errors.push_back(why.empty() ? "cannot open the copy of " + name : why);
      return 2;
    }
    const int fname = fld_ref("FNAME"), lname = fld_ref("LNAME"), scardno = fld_ref("SCARDNO");
    const int set1 = fld_ref("SET1"), set2 = fld_ref("SET2");
    for (const NameKey& key : added_order) {
      tbl_go(0);
      RecordFields f;
      f.put(fname, key.fname);
      f.put(lname, key.lname);
      f.put(scardno, std::string_view("X"));
      // A new name appears in the new set only, so its first and last set are the same record.
      f.put(set1, static_cast<double>(set_record));
      f.put(set2, static_cast<double>(set_record));
      if (!f.ok || tbl_write(tbl_reccount() + 1) != 0) {
        fail_write(name, &why);
        out->errors.push_back(why);
        return 2;
      }
    }
    // SET1 is set only when it is below 1; otherwise the player's first set is kept. SET2 always
    // moves to the new set.
    for (const auto& [rec, used] : reused_players) {
      tbl_go(rec);
      // The new set is the catalogue's last: it ends the player's range.
      RecordFields f;
      if (fld_double(set1) < 1) f.put(set1, static_cast<double>(set_record));
      f.put(set2, static_cast<double>(set_record));
      if (!f.ok || tbl_write(rec) != 0) {
        fail_write(name, &why);
        out->errors.push_back(why);
        return 2;
      }
    }
    tbl_close();
  }
  // The catalogue record, in every copy; the program directory's display-order
  // indexes take its key as the table layer appends it.
  std::vector<std::string> copies_done;
  // Both catalogue copies are staged. When both names resolve to the same copy, the record is
  // written to it only once.
  for (const std::string& catalog : {plain_catalog, drive_catalog}) {
    if (!staged(cx, catalog, &host, &why)) {
      out->errors.push_back(why);
      return 2;
    }
    if (std::find(copies_done.begin(), copies_done.end(), host) != copies_done.end()) continue;
    copies_done.push_back(host);
    if (tbl_open(host) < 0) {
      out->errors.push_back("cannot open the copy of " + catalog);
      return 2;
    }
    // The catalogue's selection is kept because staging and opening the indexes may select another
    // table. It is reselected before each step that works on the catalogue.
    const int cat = tbl_selected();
    if (catalog == plain_catalog) {
      // The three display-order indexes are opened on the program directory's catalogue only, so
      // that the append below adds its key to each of them.
      for (int order = 1; order <= 3; ++order) {
        std::string index_host;
        const bool copied = staged(cx, catalog_index_name(order, *cx.ed), &index_host, &why);
        tbl_select(cat);
        if (!copied || idx_open(index_host) < 0) {
          // Reselects the catalogue so that it, rather than another table, is the one closed.
          tbl_select(cat);
          tbl_close();
          out->errors.push_back(why.empty() ? "cannot open the copy of " + catalog_index_name(order, *cx.ed)
                                            : why);
          return 2;
        }
      }
    }
    tbl_select(cat);
    tbl_go(0);
    RecordFields f;
    auto put = [&f](const char* field, double v) { f.put(fld_ref(field), v); };
    auto put_text = [&f](const char* field, const std::string& v) {
      f.put(fld_ref(field), std::string_view(v));
    };
    // FILENAME holds the set's name, converted to code page 437.
    put_text("FILENAME", set_name);
    put("FIRSTCARD", static_cast<double>(first));
    put_text("SETVALFIL1", std::string(1, letter));
    put("SETBEG1", first_value);
    put("SETBEGCRD1", first_quantity);
    put("SETNOCARD1", n);
    // The set is recorded as one segment. The second and third segments and both totals are
    // written as 0.
    for (const char* zeroed : {"SETBEG2", "SETBEGCRD2", "SETNOCARD2", "SETBEG3", "SETBEGCRD3", "SETNOCARD3",
                               "TOTALVALUE", "TOTALCARDS"})
      put(zeroed, 0);
    put("SETYEAR", year);
    put_text("MAKER", maker);
    if (!f.ok || tbl_write(tbl_reccount() + 1) != 0) {
      fail_write(catalog, &why);
      out->errors.push_back(why);
      return 2;
    }
    tbl_close();
  }
  // The configured length of the quantity table, and the table padded to it.
  const std::string config = edition_config_name(*cx.ed);
  // CARDSSIZE sits in record 1 of the edition's configuration copy.
  if (!staged(cx, config, &host, &why) || tbl_open(host) < 0) {
    out->errors.push_back(why.empty() ? "cannot open the copy of " + config : why);
    return 2;
  }
  tbl_go(1);
  RecordFields f;
  f.put(fld_ref("CARDSSIZE"), static_cast<double>(cardssize));
  if (!f.ok || tbl_write(1) != 0) {
    fail_write(config, &why);
    out->errors.push_back(why);
    return 2;
  }
  tbl_close();
  if (!staged(cx, quantities, &host, &why) || tbl_open(host) < 0) {
    out->errors.push_back(why.empty() ? "cannot open the copy of " + quantities : why);
    return 2;
  }
  // Pads the quantity table's copy with blank records up to cardssize, which covers the new set's
  // records.
  append_blank_records(cardssize);
  tbl_close();
  // The staged copies are put in place together only here. Any return before this leaves every
  // original table as it was.
  if (!cx.journal->commit(&why)) {
    out->errors.push_back(why);
    return 2;
  }
  return 0;
}
