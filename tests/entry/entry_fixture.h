// A small set for the entry screens: 45 cards (pages of 20, 20 and 5), a few
// of them owned, names to search for, and the catalogue holding its totals
// behind another set that must stay untouched.
#pragma once

#include <string>
#include <vector>

#include "card_files_fixture.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "program_fixture.h"

// The cards the tests look at.
//   1  Bobby Hull      base 250   none         G 0.45, M 5.88 (587.5 cents)
//   2  Skater No2      base 1000  one GOOD     1.80
//   3  Skater No3      base 25    V 2, N 1     0.88 (18 + 18 + 52 cents)
//   4  Skater No4      base 2000  one MINT     47.00
//  21  Mike Bossy     33  Wayne Gretzky     45  Bobby ORR
// Every other card: base 100, none owned.
inline constexpr int kOwnedCopies = 5;
inline constexpr int kOwnedCents = 180 + 88 + 4700;

class EntryTest : public ProgramDirTest {
 protected:
  // The configurations of a test set described by `ed`: room for 60 quantity
  // records and sets of up to 100 cards, data on drive C.
  void write_test_configs(Record ed) {
    ed["CARDSSIZE"] = "60";
    ed["MAXCARDS"] = "100";
    Record user = default_user_config();
    user["DATADIR"] = "C";
    write_configs(user, ed);
  }

  // A set of `cards` cards, numbered from `first`. Quantity records of the set
  // begin at record 3; records 1 and 2 belong to another set and hold one copy
  // each, which nothing here may change.
  void make_set(int cards = 45, int first = 1, double total_value = 12345, double total_cards = 77) {
    Record ed = default_edition_config();
    ed["FILENAME"] = "1985-86 Test Set";
    ed["FIRSTCARD"] = std::to_string(first);
    ed["BEG_NO1"] = "1";
    ed["BEG_CARDS1"] = "3";
    ed["NO_CARDS1"] = std::to_string(cards);
    write_test_configs(ed);

    CatalogRow other;
    other.name = "1985-86 Other Set";
    other.totalvalue = 5;
    other.totalcards = 1;
    CatalogRow set;
    set.name = "1985-86 Test Set";
    set.begcrd1 = 3;
    set.nocard1 = cards;
    set.firstcard = first;
    set.totalvalue = total_value;
    set.totalcards = total_cards;
    write_catalog(catalog_name(), {other, set}, false);

    std::vector<ValueRow> values;
    std::vector<NameRow> names;
    for (int i = 1; i <= cards; ++i) {
      values.push_back({i, 100});
      names.push_back({"Skater", "No" + std::to_string(i)});
    }
    auto set_card = [&](int i, int base, const char* fname, const char* lname) {
      if (i > cards) return;
      values[static_cast<std::size_t>(i - 1)].base = base;
      if (fname) names[static_cast<std::size_t>(i - 1)] = {fname, lname};
    };
    set_card(1, 250, "Bobby", "Hull");
    set_card(2, 1000, nullptr, nullptr);
    set_card(3, 25, nullptr, nullptr);
    set_card(4, 2000, nullptr, nullptr);
    set_card(21, 100, "Mike", "Bossy");
    set_card(33, 100, "Wayne", "Gretzky");
    set_card(45, 100, "Bobby", "ORR");
    write_values(value_file_name('1'), values);
    write_names(player_table_name(), names);

    std::vector<Counts5> counts(2, Counts5{1, 0, 0, 0, 0});
    counts.resize(static_cast<std::size_t>(cards) + 2);
    auto own = [&](int i, Counts5 c) {
      if (i <= cards) counts[static_cast<std::size_t>(i + 1)] = c;
    };
    own(2, {1, 0, 0, 0, 0});
    own(3, {0, 2, 0, 1, 0});
    own(4, {0, 0, 0, 0, 1});
    write_quantities(quantity_name(false), counts);

    wn_startup();
    start_up(1, argv());
  }

  // A set of seven cards in three segments, each in a value table of its own
  // and on quantity records apart from the others':
  //   cards 1-3: value table 1, records 1-3 (base 100 x record); quantity records 3-5
  //   cards 4-5: value table 2, records 4-5 (base 1000 + 100 x record); quantity records 9-10
  //   cards 6-7: value table 3, records 2-3 (base 2000 + 100 x record); quantity records 14-15
  // Every quantity record of the 16 holds one good copy, but card 2's (record 4),
  // which holds a good and a mint copy.
  static constexpr int kSegmentedRecords = 16;
  void make_segmented_set(double total_value, double total_cards) {
    Record ed = default_edition_config();
    ed["FILENAME"] = "1985-86 Test Set";
    ed["FIRSTCARD"] = "1";
    const char* segments[3][4] = {{"1", "1", "3", "3"}, {"2", "4", "9", "2"}, {"3", "2", "14", "2"}};
    for (int k = 0; k < 3; ++k) {
      const std::string n = std::to_string(k + 1);
      ed["VALFILE" + n] = segments[k][0];
      ed["BEG_NO" + n] = segments[k][1];
      ed["BEG_CARDS" + n] = segments[k][2];
      ed["NO_CARDS" + n] = segments[k][3];
    }
    write_test_configs(ed);

    CatalogRow other;
    other.name = "1985-86 Other Set";
    CatalogRow set{.name = "1985-86 Test Set",
                   .valfil1 = "1",
                   .beg1 = 1,
                   .begcrd1 = 3,
                   .nocard1 = 3,
                   .valfil2 = "2",
                   .beg2 = 4,
                   .begcrd2 = 9,
                   .nocard2 = 2,
                   .valfil3 = "3",
                   .beg3 = 2,
                   .begcrd3 = 14,
                   .nocard3 = 2,
                   .totalvalue = total_value,
                   .totalcards = total_cards};
    write_catalog(catalog_name(), {other, set}, false);
    for (int table = 1; table <= 3; ++table) {
      std::vector<ValueRow> values;
      for (int r = 1; r <= 6; ++r) values.push_back({0, (table - 1) * 1000 + 100 * r});
      write_values(value_file_name(static_cast<char>('0' + table)), values);
    }
    write_names(player_table_name(), {{"Skater", "One"}});
    std::vector<Counts5> counts(kSegmentedRecords, Counts5{1, 0, 0, 0, 0});
    counts[3] = {1, 0, 0, 0, 1};
    write_quantities(quantity_name(false), counts);

    wn_startup();
    start_up(1, argv());
  }

  // The counts of card i as stored.
  Counts5 stored(int i) {
    std::vector<Counts5> all = read_quantities(quantity_name(false));
    return static_cast<std::size_t>(i + 1) < all.size() ? all[static_cast<std::size_t>(i + 1)] : Counts5{-1};
  }
  // TOTALVALUE and TOTALCARDS of the test set's catalogue record.
  std::pair<double, double> stored_totals() {
    std::vector<double> value = read_column(catalog_name(), "TOTALVALUE");
    std::vector<double> cards = read_column(catalog_name(), "TOTALCARDS");
    return {value.at(1), cards.at(1)};
  }
  // The other set's record and quantities, which no entry may touch.
  void expect_other_set_untouched() {
    std::vector<Counts5> all = read_quantities(quantity_name(false));
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], (Counts5{1, 0, 0, 0, 0}));
    EXPECT_EQ(all[1], (Counts5{1, 0, 0, 0, 0}));
    EXPECT_EQ(read_column(catalog_name(), "TOTALVALUE").at(0), 5);
    EXPECT_EQ(read_column(catalog_name(), "TOTALCARDS").at(0), 1);
  }

  // Runs an entry screen on the keys pushed until it leaves (true) or the
  // keys run out (false); bells() counts the bells from here.
  bool run_screen(void (*screen)()) {
    bells_before_ = session_->bells();
    try {
      screen();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  int bells() { return session_->bells() - bells_before_; }
  bool shows(const std::string& text) { return session_->screen_text().find(text) != std::string::npos; }

  // Line r of the full-screen list is screen row 2 + r; its text area starts at column 10.
  std::string number_at(int r) { return session_->text(2 + r, 11, 5); }
  // The list line under the bar, -1 when none is, -2 when more than one is.
  int highlighted_row() {
    int found = -1;
    for (int r = 0; r < 20; ++r)
      if (session_->attr_at(2 + r, 22) == highlight_colour) found = found < 0 ? r : -2;
    return found;
  }

  ScriptedSession session_;
  int bells_before_ = 0;
};
