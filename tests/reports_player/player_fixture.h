// A small hand-made edition for the player list and the player reports.
//
// Players (records 1..45, alphabetical by last name), then the second record
// of the one DUP player and a name that is not a player:
//   record  3 Ray BOURQUE     cards in sets 1 and 3 (a long set name); a card
//                             in set 3's third segment, which does not count
//                             because its second segment is empty
//   record 10 Ron FRANCIS     cards in set 2, one of them in its second
//                             segment; his range reaches the complete sets (4)
//   record 20 Mario LEMIEUX   DUP: his own card in set 1, and through his
//                             second record (46, SCARDNO " 12") one in set 3
// Sets (catalogue on the data drive):
//   1 "1990-91 Alpha"  cards 1..10, value/quantity records 1..10
//   2 "1991-92 Beta"   cards 1..5 at records 11..15, then 6..10 at 31..35
//   3 a 33-character name, cards 101..110 at records 16..25
//   4 the complete-sets entry ("C")
#pragma once

#include <array>
#include <string>
#include <vector>

#include "../reports/report_test_support.h"
#include "core/money.h"
#include "core/settings.h"

namespace player_fixture {

constexpr int kBourque = 3, kFrancis = 10, kLemieux = 20, kLemieuxSecond = 46;
constexpr int kPlayers = 45;

// The players' last names in the table's (alphabetical) order.
inline const std::array<const char*, kPlayers> kLastNames = {
    "ANDERSON",   "ARMSTRONG", "BOURQUE",     "BURE",    "CHELIOS", "COFFEY",   "DIONNE",  "ESPOSITO",
    "FEDOROV",    "FRANCIS",   "FUHR",        "GILMOUR", "GRETZKY", "HASEK",    "HULL",    "JAGR",
    "KURRI",      "LAFLEUR",   "LEETCH",      "LEMIEUX", "LINDROS", "MACINNIS", "MESSIER", "MIKITA",
    "MODANO",     "NEELY",     "NIEDERMAYER", "OATES",   "ORR",     "PLANTE",   "POTVIN",  "RICHARD",
    "ROBITAILLE", "ROY",       "SAKIC",       "SAVARD",  "SELANNE", "SHANAHAN", "STEVENS", "SUNDIN",
    "TROTTIER",   "VERNON",    "YZERMAN",     "ZEZEL",   "ZHAMNOV"};

struct Name {
  std::string first, last, scardno, dup;
  int set1, set2;
  std::string print;
};

inline std::vector<Name> names() {
  std::vector<Name> out;
  for (const char* last : kLastNames) out.push_back({"Pat", last, "    ", " ", 0, 0, " "});
  out[kBourque - 1] = {"Ray", "BOURQUE", "    ", " ", 1, 3, " "};
  out[kFrancis - 1] = {"Ron", "FRANCIS", "    ", " ", 2, 4, " "};
  out[kLemieux - 1] = {"Mario", "LEMIEUX", "    ", "X", 1, 1, " "};
  out.push_back({"Mario", "LEMIEUX", " 12", " ", 3, 3, " "});  // record 46
  out.push_back({"", "CHECKLIST", "X", " ", 0, 0, " "});       // record 47
  return out;
}

// One value record: who the card carries and its base value in cents.
struct Value {
  int player;
  int base;
};
using Counts = std::array<int, 5>;

struct Card {
  int record;  // value and quantity record
  Value value;
  Counts counts;
};

// The players' cards; every other card carries record 1 (ANDERSON) at 100 cents.
inline std::vector<Card> cards() {
  return {
      {2, {kBourque, 100}, {1, 0, 0, 0, 2}},        // set 1 card 2: 18 + 2 x 235 = 488 cents
      {5, {kLemieux, 400}, {0, 0, 0, 0, 0}},        // set 1 card 5
      {7, {kBourque, 25}, {0, 0, 0, 0, 0}},         // set 1 card 7: good copy 4.5 cents
      {11, {kFrancis, 60}, {0, 0, 0, 0, 0}},        // set 2 card 1
      {19, {kBourque, 250}, {0, 0, 0, 1, 0}},       // set 3 card 104: 522.5 -> 523 cents
      {24, {kLemieuxSecond, 33}, {0, 0, 3, 0, 0}},  // set 3, numbered 112 through SCARDNO
      {32, {kFrancis, 50}, {0, 1, 0, 0, 0}},        // set 2 card 7 (second segment, k = 2)
      {36, {kBourque, 999}, {1, 0, 0, 0, 0}},       // set 3's third segment: never reported
  };
}

constexpr int kValueRecords = 40;

inline std::string long_set_name() { return "1992-93 Upper Deck Collector Ser."; }

inline void write_edition(const std::string& catalog, const std::string& quantity) {
  ASSERT_EQ(tbl_create(player_table_name(), player_table_fields()), 0);
  ASSERT_GE(tbl_open(player_table_name()), 0);
  for (const Name& n : names()) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("FNAME"), n.first), 0);
    EXPECT_EQ(fld_replace(fld_ref("LNAME"), n.last), 0);
    EXPECT_EQ(fld_replace(fld_ref("SCARDNO"), n.scardno), 0);
    EXPECT_EQ(fld_replace(fld_ref("DUP"), n.dup), 0);
    EXPECT_EQ(fld_replace(fld_ref("SET1"), n.set1), 0);
    EXPECT_EQ(fld_replace(fld_ref("SET2"), n.set2), 0);
    EXPECT_EQ(fld_replace(fld_ref("PRINT"), n.print), 0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();

  std::vector<Value> values(kValueRecords, Value{1, 100});
  std::vector<Counts> counts(kValueRecords, Counts{});
  for (const Card& c : cards()) {
    values[static_cast<std::size_t>(c.record - 1)] = c.value;
    counts[static_cast<std::size_t>(c.record - 1)] = c.counts;
  }
  ASSERT_EQ(tbl_create(value_file_name('1'), value_file_fields(false)), 0);
  ASSERT_GE(tbl_open(value_file_name('1')), 0);
  for (const Value& v : values) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("PLAYER"), v.player), 0);
    EXPECT_EQ(fld_replace(fld_ref("BASE"), v.base), 0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();
  ASSERT_EQ(tbl_create(quantity, quantity_file_fields()), 0);
  ASSERT_GE(tbl_open(quantity), 0);
  for (const Counts& c : counts) {
    tbl_go(0);
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(fld_replace(fld_ref(kConditionFields[k]), c[static_cast<std::size_t>(k)]), 0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();

  struct Set {
    std::string name;
    int first;
    std::array<std::array<int, 3>, 3> seg;  // beg, begcrd, count
    std::string letter;
  };
  const std::vector<Set> sets = {
      {"1990-91 Alpha", 1, {{{1, 1, 10}, {0, 0, 0}, {0, 0, 0}}}, "1"},
      {"1991-92 Beta", 1, {{{11, 11, 5}, {31, 31, 5}, {0, 0, 0}}}, "1"},
      {long_set_name(), 101, {{{16, 16, 10}, {0, 0, 0}, {36, 36, 3}}}, "1"},
      {"Complete Sets", 1, {{{1, 1, 3}, {0, 0, 0}, {0, 0, 0}}}, "C"},
  };
  ASSERT_EQ(tbl_create(catalog, set_catalog_fields()), 0);
  ASSERT_GE(tbl_open(catalog), 0);
  for (const Set& s : sets) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("FILENAME"), s.name), 0);
    EXPECT_EQ(fld_replace(fld_ref("FIRSTCARD"), s.first), 0);
    for (int n = 0; n < 3; ++n) {
      const std::string d(1, static_cast<char>('1' + n));
      const auto& g = s.seg[static_cast<std::size_t>(n)];
      EXPECT_EQ(fld_replace(fld_ref("SETVALFIL" + d), g[2] > 0 ? s.letter : " "), 0);
      EXPECT_EQ(fld_replace(fld_ref("SETBEG" + d), g[0]), 0);
      EXPECT_EQ(fld_replace(fld_ref("SETBEGCRD" + d), g[1]), 0);
      EXPECT_EQ(fld_replace(fld_ref("SETNOCARD" + d), g[2]), 0);
    }
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();
}

}  // namespace player_fixture

// A program directory holding the fixture edition, a report to REPORT.TXT.
class PlayerDirTest : public ReportDirTest {
 protected:
  void SetUp() override {
    ReportDirTest::SetUp();
    settings.work.VALFILE[0] = "1";
    settings.CARDSSIZE = 60;
    ASSERT_NO_FATAL_FAILURE(
        player_fixture::write_edition(catalog_name(settings.data_drive()), quantity_name(false)));
  }
  // PRINT of every player table record, as one string of marks.
  static std::string marks() {
    std::string out;
    if (tbl_open(player_table_name()) < 0) return out;
    const int print = fld_ref("PRINT");
    for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) out += fld_str(print);
    tbl_close();
    return out;
  }
  static void set_marks(const std::vector<int>& records) {
    ASSERT_GE(tbl_open(player_table_name()), 0);
    for (int r : records) {
      tbl_go(r);
      EXPECT_EQ(fld_replace(fld_ref("PRINT"), "X"), 0);
      ASSERT_EQ(tbl_write(r), 0);
    }
    tbl_close();
  }
  // The marks string with exactly `records` marked.
  static std::string marks_of(const std::vector<int>& records) {
    std::string out(player_fixture::names().size(), ' ');
    for (int r : records) out[static_cast<std::size_t>(r - 1)] = 'X';
    return out;
  }
};
