// Quick entry: each card written at once, the set's running totals written
// when the user leaves, invalid numbers answered.
#include "entry/quick_entry.h"

#include <filesystem>

#include "entry_fixture.h"

namespace {

class QuickEntryTest : public EntryTest {
 protected:
  bool run(const std::string& script) {
    session_->push_script(script);
    return run_screen(quick_entry);
  }
  // The card line is the text row 15 of the window at row 14, column 9.
  std::string line_text() { return session_->text(15, 10, 60); }
  char mark() { return static_cast<char>(session_->char_at(15, 22)); }
  std::string value() { return session_->text(15, 56, 10); }
};

constexpr double kStartValue = 12345, kStartCards = 77;

TEST_F(QuickEntryTest, LeavingAtThePromptWritesTheTotalsAndTouchesNoCard) {
  for (const char* keys : {"0{Enter}", "{Esc}", "{Enter}"}) {
    SCOPED_TRACE(keys);
    make_set(45, 1, kStartValue, kStartCards);
    EXPECT_TRUE(run(keys));
    EXPECT_EQ(session_.fe().keys_left(), 0u);
    EXPECT_EQ(stored_totals(), std::make_pair(kStartValue, kStartCards));
    EXPECT_EQ(stored(2), (Counts5{1, 0, 0, 0, 0}));
    expect_other_set_untouched();
    tbl_close_all();
  }
}

TEST_F(QuickEntryTest, CardLineShowsNumberNameMarkAndValue) {
  make_set();
  EXPECT_FALSE(run("2{Enter}"));
  EXPECT_EQ(session_->text(15, 11, 5), "    2");
  EXPECT_EQ(session_->text(15, 29, 10), "Skater No2");
  EXPECT_EQ(mark(), 'G');
  EXPECT_EQ(session_->attr_at(15, 22), highlight_colour);
  EXPECT_EQ(value(), "      1.80");
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run("12"));
  EXPECT_EQ(session_->text(12, 16, 19), "  Card number: 12__");
}

// Each case: keys for one card ending at the "Press any key..." wait, the
// card, then its line, its stored counts and the set's totals on leaving.
TEST_F(QuickEntryTest, EachCardIsWrittenAtOnceAndTheTotalsFollow) {
  const struct {
    const char* keys;
    int card;
    char mark;
    const char* value;
    Counts5 counts;
    double value_delta, cards_delta;
  } cases[] = {
      {"2{Enter}m", 2, 'M', "     23.50", {0, 0, 0, 0, 1}, 2350 - 180, 0},  // good to mint
      {"1{Enter}g", 1, 'G', "      0.45", {1, 0, 0, 0, 0}, 45, 1},
      {"1{Enter}M", 1, 'M', "      5.88", {0, 0, 0, 0, 1}, 588, 1},  // 587.5 cents
      {"2{Enter}{Del}", 2, '_', "      0.00", {0, 0, 0, 0, 0}, -180, -1},
      {"2{Enter} ", 2, '_', "      0.00", {0, 0, 0, 0, 0}, -180, -1},
      {"2{Enter}{Enter}", 2, 'G', "      1.80", {1, 0, 0, 0, 0}, 0, 0},
      {"2{Enter}{Esc}", 2, 'G', "      1.80", {1, 0, 0, 0, 0}, 0, 0},  // Esc keeps the card
      {"3{Enter}{Esc}", 3, '*', "      0.88", {0, 2, 0, 1, 0}, 0, 0},
      {"3{Enter}g", 3, '*', "      0.88", {0, 2, 0, 1, 0}, 0, 0},  // several copies: letters do nothing
      {"3{Enter}*0{Enter}0{Enter}0{Enter}0{Enter}0{Esc}", 3, '_', "      0.00", {0, 0, 0, 0, 0}, -88, -3},
      {"4{Enter}*0{Enter}0{Enter}1{Enter}0{Enter}0{Esc}",
       4,
       'E',
       "     21.40",
       {0, 0, 1, 0, 0},
       2140 - 4700,
       0},
      {"1{Enter}*2{Esc}", 1, '*', "      0.90", {2, 0, 0, 0, 0}, 90, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    make_set(45, 1, kStartValue, kStartCards);
    EXPECT_FALSE(run(c.keys));
    EXPECT_EQ(mark(), c.mark) << session_->screen_text();
    EXPECT_EQ(value(), c.value);
    EXPECT_EQ(session_->text(17, 32, 16), "Press any key...");
    tbl_close_all();

    // Written as soon as the key after the card is pressed, before leaving,
    // and the set's totals with it: the catalogue agrees with the counts
    // whatever ends the visit.
    make_set(45, 1, kStartValue, kStartCards);
    EXPECT_FALSE(run(std::string(c.keys) + "x"));
    EXPECT_EQ(stored(c.card), c.counts);
    EXPECT_EQ(stored_totals(), std::make_pair(kStartValue + c.value_delta, kStartCards + c.cards_delta));
    tbl_close_all();

    make_set(45, 1, kStartValue, kStartCards);
    EXPECT_TRUE(run(std::string(c.keys) + "x0{Enter}"));
    EXPECT_EQ(stored(c.card), c.counts);
    EXPECT_EQ(stored_totals(), std::make_pair(kStartValue + c.value_delta, kStartCards + c.cards_delta));
    expect_other_set_untouched();
    tbl_close_all();
  }
}

// The cards on either side of a segment boundary, and the set's last card,
// are read from their own value records and written to their own quantity
// records; no other record changes, and the totals follow. A letter over a
// card of exactly two copies changes nothing.
TEST_F(QuickEntryTest, CardsAtSegmentBoundariesKeepToTheirOwnRecords) {
  const struct {
    const char* keys;
    int record;  // the card's quantity record
    char mark;
    const char* value;
    Counts5 counts;
    double value_delta;
  } cases[] = {
      {"3{Enter}m", 5, 'M', "      7.05", {0, 0, 0, 0, 1}, 705 - 54},     // segment 1's last: base 300
      {"4{Enter}m", 9, 'M', "     32.90", {0, 0, 0, 0, 1}, 3290 - 252},   // segment 2's first: base 1400
      {"7{Enter}m", 15, 'M', "     54.05", {0, 0, 0, 0, 1}, 5405 - 414},  // the set's last: base 2300
      {"2{Enter}g", 4, '*', "      5.06", {1, 0, 0, 0, 1}, 0},            // two copies: 36 + 470 cents
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    make_segmented_set(kStartValue, kStartCards);
    EXPECT_FALSE(run(c.keys));
    EXPECT_EQ(mark(), c.mark) << session_->screen_text();
    EXPECT_EQ(value(), c.value);
    tbl_close_all();

    make_segmented_set(kStartValue, kStartCards);
    EXPECT_TRUE(run(std::string(c.keys) + "x0{Enter}"));
    const std::vector<Counts5> all = read_quantities(quantity_name(false));
    ASSERT_GE(all.size(), static_cast<std::size_t>(kSegmentedRecords));
    for (int r = 1; r <= kSegmentedRecords; ++r) {
      const Counts5 untouched = r == 4 ? Counts5{1, 0, 0, 0, 1} : Counts5{1, 0, 0, 0, 0};
      EXPECT_EQ(all[static_cast<std::size_t>(r - 1)], r == c.record ? c.counts : untouched) << "record " << r;
    }
    EXPECT_EQ(stored_totals(), std::make_pair(kStartValue + c.value_delta, kStartCards));
    tbl_close_all();
  }
}

TEST_F(QuickEntryTest, RunningTotalsAddUpOverSeveralCards) {
  make_set(45, 1, kStartValue, kStartCards);
  EXPECT_TRUE(run("1{Enter}gx1{Enter}mx2{Enter} x0{Enter}"));
  EXPECT_EQ(stored(1), (Counts5{0, 0, 0, 0, 1}));
  EXPECT_EQ(stored(2), (Counts5{0, 0, 0, 0, 0}));
  EXPECT_EQ(stored_totals(), std::make_pair(kStartValue + 588 - 180, kStartCards));
}

TEST_F(QuickEntryTest, InvalidNumberIsAnsweredAndAskedAgain) {
  make_set();
  EXPECT_FALSE(run("46{Enter}"));
  EXPECT_EQ(session_->text(15, 30, 20), "Invalid card number.");
  EXPECT_EQ(session_->text(17, 32, 16), "Press any key...");
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run("46{Enter}x"));
  EXPECT_FALSE(shows("Invalid card number."));
  EXPECT_TRUE(shows("  Card number: ____"));
  tbl_close_all();

  make_set(45, 1, kStartValue, kStartCards);
  EXPECT_TRUE(run("46{Enter}x9999{Enter}x1{Enter}gx0{Enter}"));
  EXPECT_EQ(stored(1), (Counts5{1, 0, 0, 0, 0}));
  EXPECT_EQ(stored_totals(), std::make_pair(kStartValue + 45, kStartCards + 1));
}

// With FIRSTCARD 0, number 1 is the second card, and 0 still leaves.
TEST_F(QuickEntryTest, ZeroLeavesEvenWhenTheSetStartsAtZero) {
  make_set(45, 0, kStartValue, kStartCards);
  EXPECT_TRUE(run("1{Enter}{Del}x0{Enter}"));
  EXPECT_EQ(stored(2), (Counts5{0, 0, 0, 0, 0}));
  EXPECT_EQ(stored_totals(), std::make_pair(kStartValue - 180, kStartCards - 1));
}

TEST_F(QuickEntryTest, WorksWithoutTheNameTable) {
  make_set(45, 1, kStartValue, kStartCards);
  tbl_close_all();
  std::filesystem::remove(player_table_name());
  EXPECT_FALSE(run("1{Enter}"));
  EXPECT_EQ(session_->text(15, 29, 27), std::string(27, ' '));
  EXPECT_EQ(session_->text(15, 11, 5), "    1");
  tbl_close_all();

  make_set(45, 1, kStartValue, kStartCards);
  std::filesystem::remove(player_table_name());
  EXPECT_TRUE(run("1{Enter}ex0{Enter}"));
  EXPECT_EQ(stored(1), (Counts5{0, 0, 1, 0, 0}));
}

// A missing value table is asked for, like every file the card needs.
TEST_F(QuickEntryTest, MissingValueTableIsWaitedFor) {
  make_set();
  std::filesystem::rename(value_file_name('1'), "HKVAL1.BAK");
  EXPECT_FALSE(run("1{Enter}"));
  EXPECT_TRUE(shows("Insert diskette containing the file")) << session_->screen_text();
}

}  // namespace
