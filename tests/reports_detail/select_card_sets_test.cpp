// The set selection list and the report menus on the scripted screen.
#include "reports/select_card_sets.h"

#include "core/main_screen.h"
#include "detail_fixture.h"

namespace {

// The list window's text area starts at screen row 2, column 43.
constexpr int kListRow = 2, kListCol = 43;

class SelectTest : public DetailDirTest {
 protected:
  void SetUp() override {
    DetailDirTest::SetUp();
    demo();
  }
  // Runs the selection screen; the screen as it stood when each key was read
  // is in fe_.snapshots.
  void select(const std::string& script) {
    keys(script);
    try {
      select_card_sets();
    } catch (const ScriptExhausted& e) {
      FAIL() << e.screen_text();
    }
  }
  std::string list_title(int row) const {
    std::string t = fe_.text(kListRow + row, kListCol + 5, 28);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  uint8_t title_attr(int row) const { return fe_.attr_at(kListRow + row, kListCol + 5); }
  char mark(int row) const { return static_cast<char>(fe_.char_at(kListRow + row, kListCol + 2)); }
  static std::vector<std::string> titles() {
    std::vector<std::string> out;
    EXPECT_GE(tbl_open(catalog_name()), 0);
    for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
      std::string s = fld_str(fld_ref("FILENAME"));
      out.push_back(s.substr(0, s.find_last_not_of(' ') + 1).substr(0, 28));
    }
    tbl_close();
    return out;
  }
  static std::vector<double> cards() { return read_column(catalog_name(), "TOTALCARDS"); }
};

TEST_F(SelectTest, MarksStartClearedAndAreStoredOnLeaving) {
  // Marks of an earlier run are cleared on entry.
  ASSERT_GE(tbl_open(catalog_name()), 0);
  for (int r : {2, 7, 30}) {
    tbl_go(r);
    EXPECT_EQ(fld_replace(fld_ref("PRINT"), "X"), 0);
    EXPECT_EQ(tbl_write(r), 0);
  }
  tbl_close();
  // Rows 0 and 2 of the first page, then row 1 of the second page (left by
  // Page Up, which stores it), then row 0 marked and unmarked again.
  select("Space Down Down Space PgDn Down Space PgUp Space Space F3");
  std::string expected(56, ' ');
  expected[0] = expected[2] = expected[21] = 'X';
  EXPECT_EQ(catalog_marks(), expected);
  EXPECT_FALSE(report_channel.abandoned);
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(select_page.list, nullptr);
  EXPECT_EQ(fe_.text(24), banner_line());
  // The help text and the keys were on the screen while it ran.
  const auto& first = fe_.snapshots.front();
  EXPECT_NE(first[3].find("Select Card Sets For The Report"), std::string::npos);
  EXPECT_EQ(first[24].substr(0, 79),
            " F3-Print Reports    F4-Select All Sets Containing Cards    Esc-Abandon Reports");
  EXPECT_NE(first[kListRow].find(" " + titles()[0]), std::string::npos);
}

TEST_F(SelectTest, EscAbandonsButKeepsTheMarks) {
  select("Down Space Esc");
  EXPECT_TRUE(report_channel.abandoned);
  EXPECT_EQ(catalog_marks(), " X" + std::string(54, ' '));
}

TEST_F(SelectTest, F4MarksEverySetHoldingCards) {
  select("Space F4 F3");
  const std::vector<double> held = cards();
  std::string expected;
  for (double c : held) expected += c > 0 ? 'X' : ' ';
  EXPECT_EQ(catalog_marks(), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), 'X'), 13);  // twelve sets and the complete sets
}

TEST_F(SelectTest, PagesOfTwentyWrapAndStopAtTheEnds) {
  const auto all = titles();
  ASSERT_EQ(all.size(), 56u);
  // Up from row 0 of the last page (16 sets) goes to its last set, Down from
  // there back to row 0; Page Down on the last page and Page Up on the first
  // change nothing.
  select("PgDn PgDn Up Down PgDn PgUp PgUp PgUp Down F3");
  const auto& s = fe_.snapshots;
  ASSERT_EQ(s.size(), 10u);
  auto row_of = [](const std::vector<std::string>& screen, int row) {
    std::string t = screen[static_cast<std::size_t>(kListRow + row)].substr(kListCol + 5, 28);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row_of(s[1], 0), all[20]);
  EXPECT_EQ(row_of(s[2], 0), all[40]);
  EXPECT_EQ(row_of(s[2], 15), all[55]);
  EXPECT_EQ(row_of(s[2], 16), "");  // rows past the last set are blank
  EXPECT_EQ(row_of(s[4], 0), all[40]);
  EXPECT_EQ(row_of(s[5], 0), all[40]);  // Page Down on the last page: nothing
  EXPECT_EQ(row_of(s[7], 0), all[0]);
  EXPECT_EQ(row_of(s[8], 19), all[19]);  // Page Up on the first page: the same page
  EXPECT_EQ(select_page.page_top, 1);
  EXPECT_EQ(select_page.row, 1);
}

TEST_F(SelectTest, SetsHoldingCardsShowInTheEmphasisColours) {
  const std::vector<double> held = cards();
  int with = -1, without = -1;
  for (int r = 1; r < 20; ++r) {
    if (held[static_cast<std::size_t>(r)] > 0 && with < 0) with = r;
    if (!(held[static_cast<std::size_t>(r)] > 0) && without < 0) without = r;
  }
  ASSERT_GT(with, 0);
  ASSERT_GT(without, 0);
  std::string script;
  for (int r = 0; r < with; ++r) script += "Down ";
  keys(script);
  try {
    select_card_sets();
  } catch (const ScriptExhausted&) {}
  // Highlighted on a set with cards: the marked highlight colour.
  EXPECT_EQ(title_attr(with), marked_colour);
  EXPECT_EQ(title_attr(without), window_colour);
  // Row 0, left behind: the emphasis colour when it holds cards.
  EXPECT_EQ(title_attr(0), held[0] > 0 ? emphasis_colour : window_colour);
  // Back on a set without cards, the highlight is the ordinary one.
  fe_.snapshots.clear();
  std::string to_without = "PgUp";
  for (int r = 0; r < without; ++r) to_without += " Down";
  tbl_close_all();
  close_progress_window();
  wn_startup();
  keys(to_without);
  try {
    select_card_sets();
  } catch (const ScriptExhausted&) {}
  EXPECT_EQ(title_attr(without), highlight_colour);
  EXPECT_EQ(mark(without), ' ');
  EXPECT_EQ(list_title(without), titles()[static_cast<std::size_t>(without)]);
}

TEST_F(SelectTest, OtherKeysRingTheBell) {
  select("x F2 F3");
  EXPECT_EQ(fe_.bells(), 2);
}

// ---- the menus and the runs ----

class MenuTest : public SelectTest {
 protected:
  bool menu(const std::string& script) {
    keys(script);
    try {
      print_reports_menu();
      return true;
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.screen_text();
      return false;
    }
  }
};

TEST_F(MenuTest, ChecklistOfTheCurrentWorkFile) {
  report_channel.abandoned = true;  // a fresh visit clears what an earlier run left
  ASSERT_TRUE(menu("Enter Enter Enter Enter"));
  const auto& s = fe_.snapshots;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_NE(s[0][12].find(" Select Type of Report"), std::string::npos);
  EXPECT_NE(s[1][15].find("  Select Type of Detail Report"), std::string::npos);
  EXPECT_NE(s[2][18].find("   Print Report For"), std::string::npos);
  EXPECT_EQ(read_bytes("REPORT.TXT"), read_bytes(golden_path("reports_detail/golden/checklist.txt")));
}

TEST_F(MenuTest, EscInAnyMenuPrintsNothing) {
  for (const std::string script : {"Esc", "Enter Esc", "Enter Enter Esc"}) {
    fe_.snapshots.clear();
    ASSERT_TRUE(menu(script)) << script;
    EXPECT_FALSE(fs::exists("REPORT.TXT")) << script;
    EXPECT_EQ(tbl_selected(), -1);
  }
}

TEST_F(MenuTest, SelectedSetsRunOneReportEachAndPutTheWorkFileBack) {
  const WorkFile before = settings.work;
  const auto all = titles();
  // Inventory for sets 1 and 3: one file name question, the second appends.
  ASSERT_TRUE(menu("Enter Down Enter Down Enter Space Down Down Space F3 Enter"));
  const auto lines = split_lines(read_bytes("REPORT.TXT"));
  std::vector<std::string> titles_printed;
  for (const auto& l : lines)
    if (l.find(" INVENTORY REPORT") != std::string::npos) titles_printed.push_back(l);
  ASSERT_EQ(titles_printed.size(), 2u);
  EXPECT_NE(titles_printed[0].find(all[0] + " INVENTORY REPORT"), std::string::npos);
  EXPECT_NE(titles_printed[1].find(all[2] + " INVENTORY REPORT"), std::string::npos);
  EXPECT_EQ(settings.work.FILENAME, before.FILENAME);
  EXPECT_EQ(settings.work.NO_CARDS[0], before.NO_CARDS[0]);
  EXPECT_EQ(settings.item_noun, "CARD");
  EXPECT_NE(workfile_box, nullptr);  // the header is back
  EXPECT_NE(title_box, nullptr);
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(MenuTest, F3WithNothingMarkedPrintsNothing) {
  ASSERT_TRUE(menu("Enter Enter Down Enter F3"));
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
  EXPECT_NE(workfile_box, nullptr);
}

TEST_F(MenuTest, CardsForSaleAsksThePriceEvenWhenTheSelectionIsAbandoned) {
  settings.PCTVAL = 50;
  settings.FSDOLLARS = 1.0f;
  // Cards for Sale, Selected Card Sets, Esc in the list, then 75 % and 2.50.
  ASSERT_TRUE(menu("Enter Up Enter Down Enter Space Esc 7 5 Enter 2 . 5 0 Enter"));
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
  EXPECT_EQ(settings.PCTVAL, 75);
  EXPECT_FLOAT_EQ(settings.FSDOLLARS, 2.5f);
  const auto& questions = fe_.snapshots.back();
  EXPECT_NE(questions[16].find("  Print each card that is >= what selling price?: "), std::string::npos);
}

TEST_F(MenuTest, SummaryAndPersonalFileReportsAreReached) {
  ASSERT_TRUE(menu("Down Enter Esc"));  // the summary's order menu
  EXPECT_NE(fe_.snapshots.back()[15].find(" Select Sort Order for Report"), std::string::npos);
  ASSERT_TRUE(menu("Down Down Down Enter Enter"));
  EXPECT_NE(read_bytes("REPORT.TXT").find("PERSONAL FILE REPORT"), std::string::npos);
}

}  // namespace
