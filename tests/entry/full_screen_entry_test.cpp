// Full-screen entry as the user sees it: marks, values, the cursor, paging,
// the quantity editor and help, and what is on disk after Esc.
#include "entry/full_screen_entry.h"

#include "entry_fixture.h"

namespace {

class FullScreenEntryTest : public EntryTest {
 protected:
  // Runs the screen until it leaves (true) or the keys run out (false).
  bool run(const std::string& keys) {
    push_script(session_.fe(), keys);
    return run_screen(full_screen_entry);
  }
  char mark_at(int r) { return static_cast<char>(session_->char_at(2 + r, 22)); }
  std::string value_at(int r) { return session_->text(2 + r, 56, 10); }
  std::string name_at(int r) {
    std::string s = session_->text(2 + r, 29, 27);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int last_filled_row() {
    int last = -1;
    for (int r = 0; r < 20; ++r)
      if (number_at(r) != "     ") last = r;
    return last;
  }
};

TEST_F(FullScreenEntryTest, FirstPageShowsCardsMarksValuesAndHints) {
  make_set();
  EXPECT_FALSE(run(""));
  SCOPED_TRACE(session_->screen_text());
  EXPECT_NE(session_->text(1).find("1985-86 Test Set"), std::string::npos);
  EXPECT_EQ(session_->attr_at(1, 40), window_colour | 8);
  EXPECT_EQ(session_->text(24, 0, 76),
            "   F1-Help       F2-Search for Card       F3-Totals for Set       Esc-Return");
  const struct {
    int row;
    const char* number;
    char mark;
    const char* name;
    const char* value;
  } lines[] = {
      {0, "    1", '_', "Bobby Hull", "      0.00"},   {1, "    2", 'G', "Skater No2", "      1.80"},
      {2, "    3", '*', "Skater No3", "      0.88"},   {3, "    4", 'M', "Skater No4", "     47.00"},
      {19, "   20", '_', "Skater No20", "      0.00"},
  };
  for (const auto& l : lines) {
    EXPECT_EQ(number_at(l.row), l.number);
    EXPECT_EQ(mark_at(l.row), l.mark);
    EXPECT_EQ(name_at(l.row), l.name);
    EXPECT_EQ(value_at(l.row), l.value);
  }
  EXPECT_EQ(highlighted_row(), 0);
  EXPECT_EQ(session_->attr_at(3, 22), window_colour);
}

// Each case: keys that type on a card and leave its line, the card and its
// row, then the line and the counts saved, and the set's totals after Esc.
TEST_F(FullScreenEntryTest, TypedMarkIsAppliedWhenTheCursorLeavesTheLine) {
  const struct {
    const char* keys;
    int card;
    char mark;
    const char* value;
    Counts5 counts;
    int copies, cents;
  } cases[] = {
      {"g Down", 1, 'G', "      0.45", {1, 0, 0, 0, 0}, 6, kOwnedCents + 45},
      {"m Down", 1, 'M', "      5.88", {0, 0, 0, 0, 1}, 6, kOwnedCents + 588},   // 587.5 cents
      {"E Enter", 1, 'E', "      2.68", {0, 0, 1, 0, 0}, 6, kOwnedCents + 268},  // 267.5 cents
      {"Down Space Down", 2, '_', "      0.00", {0, 0, 0, 0, 0}, 4, kOwnedCents - 180},
      {"Down _ Down", 2, '_', "      0.00", {0, 0, 0, 0, 0}, 4, kOwnedCents - 180},
      {"Down Del Up", 2, '_', "      0.00", {0, 0, 0, 0, 0}, 4, kOwnedCents - 180},
      {"Down v Up", 2, 'V', "      7.10", {0, 1, 0, 0, 0}, 5, kOwnedCents - 180 + 710},
      {"Down Down g Down", 3, '*', "      0.88", {0, 2, 0, 1, 0}, 5, kOwnedCents},
      {"Down Down Space Down", 3, '*', "      0.88", {0, 2, 0, 1, 0}, 5, kOwnedCents},
      {"Down Down Del Up", 3, '*', "      0.88", {0, 2, 0, 1, 0}, 5, kOwnedCents},
      {"Down Down Down n Enter", 4, 'N', "     41.80", {0, 0, 0, 1, 0}, 5, kOwnedCents - 4700 + 4180},
      {"g x Down",
       1,
       'G',
       "      0.45",
       {1, 0, 0, 0, 0},
       6,
       kOwnedCents + 45},  // a refused key keeps the mark
      {"g m Down", 1, 'M', "      5.88", {0, 0, 0, 0, 1}, 6, kOwnedCents + 588},  // the last letter counts
      {"g", 1, 'G', "", {1, 0, 0, 0, 0}, 6, kOwnedCents + 45},                    // Esc commits too
      {"g PgDn", 1, 'G', "", {1, 0, 0, 0, 0}, 6, kOwnedCents + 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    make_set();
    EXPECT_FALSE(run(c.keys));
    if (*c.value) {
      EXPECT_EQ(mark_at(c.card - 1), c.mark) << session_->screen_text();
      EXPECT_EQ(value_at(c.card - 1), c.value);
      EXPECT_EQ(session_->attr_at(2 + c.card - 1, 22), window_colour);
    }
    tbl_close_all();

    make_set();
    EXPECT_TRUE(run(std::string(c.keys) + " Esc"));
    EXPECT_EQ(stored(c.card), c.counts);
    EXPECT_EQ(stored_totals(), std::make_pair(double(c.cents), double(c.copies)));
    expect_other_set_untouched();
    tbl_close_all();
  }
}

TEST_F(FullScreenEntryTest, TypedMarkChangesNothingBeforeTheLineIsLeft) {
  make_set();
  EXPECT_FALSE(run("Down Space"));
  EXPECT_EQ(mark_at(1), ' ');
  EXPECT_EQ(session_->attr_at(3, 22), highlight_colour);
  EXPECT_EQ(value_at(1), "      1.80");
  EXPECT_EQ(card_table[2].quantity[0], 1);
}

// The editor, each case on one card: keys, then the line and the counts.
TEST_F(FullScreenEntryTest, QuantityEditorSetsCountsAndTheLineFollows) {
  const struct {
    const char* keys;
    int card;
    char mark;
    const char* value;
    Counts5 counts;
  } cases[] = {
      {"Down Down * 0 Enter 0 Enter 0 Enter 0 Enter 0 Esc", 3, '_', "      0.00", {0, 0, 0, 0, 0}},
      {"Down Down * 0 Enter 0 Enter 0 Enter 1 Esc", 3, 'N', "      0.52", {0, 0, 0, 1, 0}},  // 52.25 cents
      {"Down Down * 0 Enter 0 Enter 0 Enter 0 Enter 1 Esc", 3, 'M', "      0.59", {0, 0, 0, 0, 1}},
      {"* 3 Esc", 1, '*', "      1.35", {3, 0, 0, 0, 0}},
      {"* 1 Enter 1 Esc", 1, '*', "      2.23", {1, 1, 0, 0, 0}},  // 45 + 177.5 rounded = 178
      // After MINT the cycle starts again at GOOD.
      {"* 1 Enter Enter Enter Enter Enter 2 Esc", 1, '*', "      0.90", {2, 0, 0, 0, 0}},
      // A letter typed after the editor changes nothing on several copies.
      {"* 2 Esc g Down", 1, '*', "      0.90", {2, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    make_set();
    EXPECT_FALSE(run(c.keys));
    EXPECT_EQ(mark_at(c.card - 1), c.mark) << session_->screen_text();
    EXPECT_EQ(value_at(c.card - 1), c.value);
    tbl_close_all();
    make_set();
    EXPECT_TRUE(run(std::string(c.keys) + " Esc"));
    EXPECT_EQ(stored(c.card), c.counts);
    tbl_close_all();
  }
}

TEST_F(FullScreenEntryTest, QuantityEditorOpensUnderTheCursorLineWithTheCounts) {
  make_set();
  EXPECT_FALSE(run("Down Down *"));
  SCOPED_TRACE(session_->screen_text());
  // Cursor row 2 (screen row 4): the editor's border is on screen row 5, its text on row 6.
  EXPECT_EQ(session_->text(6, 16, 57), "GOOD-0   VERY GOOD-2   EXCELLENT-0   NEAR MINT-1   MINT-0");
  EXPECT_EQ(mark_at(2), '*');
  EXPECT_EQ(session_->attr_at(4, 22), highlight_colour);
  EXPECT_EQ(session_->attr_at(6, 21), highlight_colour);  // the GOOD field
}

// Each case: set size, keys, then the page (first number), its last filled
// row, the highlighted row and the bells rung.
TEST_F(FullScreenEntryTest, PagingWrapAndBells) {
  const struct {
    int cards;
    const char* keys;
    const char* first;
    int last_row, row, bells;
  } cases[] = {
      {45, "", "    1", 19, 0, 0},
      {45, "Up", "    1", 19, 19, 0},
      {45, "Up Enter", "    1", 19, 0, 0},
      {45,
       "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down",
       "    1", 19, 0, 0},
      {45, "PgUp", "    1", 19, 0, 1},
      {45, "Down Down PgUp", "    1", 19, 2, 1},
      {45, "PgDn", "   21", 19, 0, 0},
      {45, "Down PgDn", "   21", 19, 0, 0},
      {45, "PgDn PgDn", "   41", 4, 0, 0},
      {45, "PgDn PgDn Up", "   41", 4, 4, 0},
      {45, "PgDn PgDn Down Down Down Down Down", "   41", 4, 0, 0},
      {45, "PgDn PgDn PgDn", "   41", 4, 0, 1},
      {45, "PgDn PgDn Down PgDn", "   41", 4, 1, 1},
      {45, "PgDn PgDn PgUp", "   21", 19, 0, 0},
      {45, "x F10 Right", "    1", 19, 0, 3},
      {40, "PgDn", "   21", 19, 0, 0},
      {40, "PgDn PgDn", "   21", 19, 0, 1},
      {40, "PgDn Up", "   21", 19, 19, 0},
      {20, "PgDn", "    1", 19, 0, 1},
      {3, "Up", "    1", 2, 2, 0},
  };
  for (const auto& c : cases) {
    make_set(c.cards);
    EXPECT_FALSE(run(c.keys));
    SCOPED_TRACE(std::to_string(c.cards) + " cards, keys " + c.keys + "\n" + session_->screen_text());
    EXPECT_EQ(number_at(0), c.first);
    EXPECT_EQ(last_filled_row(), c.last_row);
    EXPECT_EQ(highlighted_row(), c.row);
    EXPECT_EQ(bells(), c.bells);
    tbl_close_all();
  }
}

TEST_F(FullScreenEntryTest, ShortLastPageLeavesTheOtherLinesBlank) {
  make_set();
  EXPECT_FALSE(run("PgDn PgDn"));
  EXPECT_EQ(name_at(4), "Bobby ORR");
  for (int r = 5; r < 20; ++r) EXPECT_EQ(session_->text(2 + r, 10, 60), std::string(60, ' ')) << r;
}

TEST_F(FullScreenEntryTest, HelpKeepsTheTypedMark) {
  make_set();
  EXPECT_FALSE(run("g F1"));
  EXPECT_EQ(session_->text(1, 6, 57), "Use the following keys to navigate through the data file:");
  EXPECT_EQ(session_->text(23, 6, 29), "    conditions for each card.");
  tbl_close_all();

  make_set();
  EXPECT_FALSE(run("g F1 x"));
  EXPECT_EQ(mark_at(0), 'G');
  EXPECT_EQ(session_->attr_at(2, 22), highlight_colour);
  EXPECT_EQ(value_at(0), "      0.00");  // not applied yet
  EXPECT_EQ(bells(), 0);                 // the key that closed help did nothing else
  tbl_close_all();

  make_set();
  EXPECT_TRUE(run("g F1 x Esc"));
  EXPECT_EQ(stored(1), (Counts5{1, 0, 0, 0, 0}));
}

TEST_F(FullScreenEntryTest, EscSavesEveryCardAndReplacesTheSetTotals) {
  make_set();
  EXPECT_TRUE(run("Esc"));
  EXPECT_EQ(stored_totals(), std::make_pair(double(kOwnedCents), double(kOwnedCopies)));
  EXPECT_EQ(stored(3), (Counts5{0, 2, 0, 1, 0}));
  expect_other_set_untouched();
  // The main screen is back: banner and header.
  EXPECT_EQ(session_->text(24, 0, 80), banner_line());
  EXPECT_NE(title_box, nullptr);
}

TEST_F(FullScreenEntryTest, SetWithoutCardsOffersOnlyHelpAndLeaving) {
  make_set(0);
  EXPECT_TRUE(run("Down g F2 F3 PgDn * F1 x Esc"));
  EXPECT_EQ(bells(), 6);
  EXPECT_EQ(stored_totals(), std::make_pair(0.0, 0.0));
  expect_other_set_untouched();
}

}  // namespace
