// The rising and falling stars as the user sees them.
#include "maintenance/view_stars.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "program_fixture.h"

namespace {

class StarsTest : public ProgramDirTest {
 protected:
  // A stars table of `count` records: "First<n>" and "Last<n>", padded to the field widths.
  void write_stars(int count) {
    // On every pass, go(0) readies a blank record and write(0) adds it, so records 1..count carry
    // the names First1/Last1 through First<count>/Last<count>.
    ASSERT_EQ(tbl_create(stars_table_name(), stars_table_fields()), 0);
    ASSERT_GE(tbl_open(stars_table_name()), 0);
    for (int i = 1; i <= count; ++i) {
      tbl_go(0);
      EXPECT_EQ(fld_replace(fld_ref("FNAME"), "First" + std::to_string(i)), 0);
      EXPECT_EQ(fld_replace(fld_ref("LNAME"), "Last" + std::to_string(i)), 0);
      ASSERT_EQ(tbl_write(0), 0);
    }
    tbl_close();
  }
  // Runs the screen; true when a key ended it.
  bool run(const std::string& script) {
    write_configs();
    session_.fe().push_script(script);
    wn_startup();
    start_up(1, argv());
    try {
      // When the script runs out while the screen is waiting for a key, ScriptExhausted is thrown.
      // An empty script therefore stops the run with the list still on screen for the checks.
      view_stars();
    } catch (const ScriptExhausted&) {
      return false;
    }
    return true;
  }
  // Place p (1..20) of the rising (col 3) or falling (col 42) list: the
  // window's text area starts one row and one column inside.
  std::string place(int col, int p, int count = 30) { return session_->text(1 + p, col + 1, count); }
  ScriptedSession session_;
};

TEST_F(StarsTest, PlacesAreRightAlignedAndNamesTrimmed) {
  // With 40 records, the rising list shows records 1..20 and the falling list shows records
  // 21..40, so place 1 of the falling list is First21.
  write_stars(40);
  ASSERT_FALSE(run(""));
  const struct {
    int col, p;
    const char* text;
  } cases[] = {
      {3, 1, "   1.  First1 Last1           "},  {3, 9, "   9.  First9 Last9           "},
      {3, 10, "  10.  First10 Last10         "}, {3, 20, "  20.  First20 Last20         "},
      {42, 1, "   1.  First21 Last21         "}, {42, 20, "  20.  First40 Last40         "},
  };
  for (const auto& c : cases) EXPECT_EQ(place(c.col, c.p), c.text) << c.col << " " << c.p;
  // The two titles sit in the top border row, one over each list.
  EXPECT_EQ(session_->text(1, 3 + 10, 14), " RISING STARS ");
  EXPECT_EQ(session_->text(1, 52, 15), " FALLING STARS ");
  EXPECT_EQ(session_->attr_at(1, 14), 23 | 8);
  EXPECT_EQ(session_->attr_at(2, 3), border_colour);
  EXPECT_EQ(session_->attr_at(2, 6), window_colour);
}

TEST_F(StarsTest, ShortTableLeavesNumberedBlankPlaces) {
  const struct {
    int records;
    int col, p;
    const char* text;
  } cases[] = {
      {25, 42, 5, "   5.  First25 Last25         "},  {25, 42, 6, "   6.                         "},
      {25, 42, 20, "  20.                         "}, {12, 3, 12, "  12.  First12 Last12         "},
      {12, 3, 13, "  13.                         "},  {12, 42, 1, "   1.                         "},
      {0, 3, 1, "   1.                         "},
  };
  for (const auto& c : cases) {
    // The table is written again for each case, so every run sees only that case's record count.
    write_stars(c.records);
    ASSERT_FALSE(run(""));
    EXPECT_EQ(place(c.col, c.p), c.text) << c.records << " " << c.col << " " << c.p;
  }
}

TEST_F(StarsTest, AnyKeyReturnsToTheMainScreen) {
  write_stars(40);
  ASSERT_TRUE(run("x"));
  // The main screen's title and its work-file label show that it was drawn again after the key.
  EXPECT_EQ(session_->text(2, 25, 30), "1991 TALLYHOUND HOCKEY EDITION");
  EXPECT_EQ(session_->text(8, 55, 18), "Current Work File:");
  // Once the screen has returned, tbl_selected() is expected to be -1.
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(StarsTest, RefusedTableEndsTheRunWithStatusOne) {
  // The text is long enough to be read as a header, so it is the content that gets refused rather
  // than a short read. The exit hook turns the program's exit into ProgramExit.
  std::ofstream(stars_table_name()) << "not a table at all, but long enough to be read as a header....";
  try {
    run("x x");
    // This line is reached only when run returns normally instead of the program exiting.
    FAIL() << "the run went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

}  // namespace
