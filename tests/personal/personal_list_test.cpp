// The list: its lines, the bar, paging, marks, the change of order and leaving.
#include "personal_fixture.h"

namespace {

// `count` lines with years 1901, 1902 ... so that year order is record order.
std::vector<Line> numbered(int count) {
  std::vector<Line> lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back({1900 + i, "Type", i, "First", "Last" + std::to_string(i), 1, "G", 1.0});
  return lines;
}

TEST_F(PersonalTest, LinesTitleAndStatus) {
  setup({{1979, "O-Pee-Chee", 18, "Wayne", "Gretzky", 2, "N", 1234.5}});
  ASSERT_FALSE(run(""));
  EXPECT_EQ(list_row(0), " 1979 O-Pee-Chee            18  Wayne         Gretzky        2  N 1234.50 ");
  EXPECT_EQ(session_->attr_at(2, 3), highlight_colour);
  EXPECT_EQ(list_row(1), std::string(74, ' '));
  EXPECT_EQ(session_->text(1, 3, 74),
            "\xC4YEAR CARD TYPE            NO.  FIRST NAME    LAST NAME    QTY CND  VALUE\xC4");
  EXPECT_EQ(session_->attr_at(1, 5), 23 | 8);
  EXPECT_EQ(session_->text(24, 0, 80),
            " F2-Search    F3-Add    F4-Modify    F5-Delete    F6-Change Order    ESC-Return ");
  EXPECT_FALSE(session_->cursor_visible() && session_->cursor_row() < 25);
}

TEST_F(PersonalTest, BarWrapsOnThePage) {
  const struct {
    const char* keys;
    int row;
  } cases[] = {{"", 0},
               {"{Down}", 1},
               {"{Enter}{Enter}", 2},
               {"{Up}", 4},
               {"{Down}{Down}{Down}{Down}{Down}", 0},
               {"{Up}{Down}", 0},
               {"x{F1}", 0}};
  for (const auto& c : cases) {
    setup(numbered(5));
    ASSERT_FALSE(run(c.keys));
    for (int r = 0; r < 5; ++r)
      EXPECT_EQ(list_attr(r), r == c.row ? highlight_colour : window_colour) << c.keys << " row " << r;
  }
  EXPECT_EQ(session_->bells(), 2);  // the last case's two keys without a meaning
}

TEST_F(PersonalTest, PagingThroughFortyFiveLines) {
  const struct {
    const char* keys;
    const char* first_year;  // on row 0
    int last_row;
    int bells;
  } cases[] = {
      {"{PgDn}", "1921", 19, 0},
      {"{PgDn}{PgDn}", "1941", 4, 0},
      {"{PgDn}{PgDn}{PgDn}", "1941", 4, 1},  // past the end: the page stays
      {"{PgDn}{PgDn}{PgDn}{PgUp}", "1921", 19, 1},
      {"{PgDn}{PgDn}{PgUp}{PgUp}", "1901", 19, 0},
      {"{PgUp}", "1901", 19, 1},
      {"{Down}{Down}{PgDn}", "1921", 19, 0},
  };
  for (const auto& c : cases) {
    setup(numbered(45));
    int before = session_->bells();
    ASSERT_FALSE(run(c.keys));
    EXPECT_EQ(year_at(0), c.first_year) << c.keys;
    EXPECT_NE(list_row(c.last_row), std::string(74, ' ')) << c.keys;
    if (c.last_row < 19) {
      EXPECT_EQ(list_row(c.last_row + 1), std::string(74, ' ')) << c.keys;
    }
    EXPECT_EQ(session_->bells() - before, c.bells) << c.keys;
    EXPECT_EQ(list_attr(0), highlight_colour) << c.keys;
  }
}

TEST_F(PersonalTest, TwentyLinesOrFewerKeepTheirPage) {
  for (int count : {1, 7, 20}) {
    setup(numbered(count));
    int before = session_->bells();
    ASSERT_FALSE(run("{Down}{PgDn}{PgDn}{Down}{PgUp}"));
    EXPECT_EQ(session_->bells() - before, 3) << count;
    EXPECT_EQ(year_at(0), "1901") << count;
    EXPECT_EQ(year_at(count - 1), std::to_string(1900 + count)) << count;
    EXPECT_EQ(list_attr(0), highlight_colour) << count;
  }
}

TEST_F(PersonalTest, MarksShowInTheDeletedColours) {
  std::vector<Line> lines = numbered(4);
  lines[2].marked = true;
  setup(lines);
  ASSERT_FALSE(run("{F5}{Down}"));
  EXPECT_EQ(list_attr(0), error_colour);
  EXPECT_EQ(list_attr(1), highlight_colour);
  EXPECT_EQ(list_attr(2), error_colour);  // marked before this visit
  ASSERT_FALSE(run("{Down}{Down}"));
  EXPECT_EQ(list_attr(2), deleted_colour);
  ASSERT_FALSE(run("{Down}{Down}{F5}"));  // unmarked again
  EXPECT_EQ(list_attr(2), highlight_colour);
}

TEST_F(PersonalTest, LeavingPacksWhenMarksChanged) {
  const struct {
    const char* keys;
    std::vector<std::string> left;  // last names remaining, in record order
    const char* cards;              // stored TOTALCARDS
  } cases[] = {
      // F5 twice leaves the line, yet the pack still removes the old mark.
      {"{F5}{F5}{Esc}", {"Last1", "Last2", "Last4"}, "3"},
      {"{F5}{Esc}", {"Last2", "Last4"}, "2"},
      {"{Down}{Down}{F5}{Esc}", {"Last1", "Last2", "Last3", "Last4"}, "4"},
      // Without a change of marks nothing is removed; the marked line is not counted.
      {"{Esc}", {"Last1", "Last2", "Last3", "Last4"}, "3"},
  };
  for (const auto& c : cases) {
    std::vector<Line> lines = numbered(4);
    lines[2].marked = true;
    lines[3].quantity = 1;
    setup(lines);
    ASSERT_TRUE(run(c.keys)) << c.keys;
    std::vector<std::string> left;
    for (auto& r : records()) left.push_back(trim(r["LNAME"]));
    EXPECT_EQ(left, c.left) << c.keys;
    EXPECT_EQ(trim(totals()["TOTALCARDS"]), c.cards) << c.keys;
  }
}

// A personal file kept elsewhere and linked into the program directory, its
// index linked the same way: the pack on leaving and the index builds go into
// the files the links lead to, and the links stay links.
TEST_F(PersonalTest, LinkedPersonalFileAndIndexStayLinksThroughThePack) {
  namespace fs = std::filesystem;
  std::vector<Line> lines = numbered(4);
  lines[2].marked = true;
  setup(lines);
  fs::create_directories("kept");
  fs::rename(personal_name(), "kept/" + personal_name());
  fs::create_symlink("kept/" + personal_name(), personal_name());
  // The index is built afresh by the editor: its link leads nowhere until then.
  fs::create_symlink("kept/" + personal_index_name(1), personal_index_name(1));

  ASSERT_TRUE(run("{F5}{Esc}"));  // the first line marked too; leaving packs both away

  for (const std::string& name : {personal_name(), personal_index_name(1)}) {
    EXPECT_TRUE(fs::is_symlink(name)) << name;
    EXPECT_EQ(fs::read_symlink(name), fs::path("kept/" + name)) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("kept/" + name))) << name;
  }
  tbl_close_all();
  ASSERT_GE(tbl_open("kept/" + personal_name()), 0);
  EXPECT_EQ(tbl_reccount(), 2);
  ASSERT_GE(idx_open("kept/" + personal_index_name(1)), 0) << reported_;
  std::vector<std::string> left;
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) left.push_back(trim(fld_str(fld_ref("LNAME"))));
  EXPECT_EQ(left, (std::vector<std::string>{"Last2", "Last4"}));
  tbl_close();
  for (const auto& e : fs::recursive_directory_iterator("."))
    EXPECT_NE(e.path().extension(), ".$$$") << e.path();
}

TEST_F(PersonalTest, ChangeOfOrderLeavesTheCatalogueOrder) {
  setup({{1995, "A", 1, "Zed", "Adams", 1, "G", 1.0},
         {1980, "B", 2, "Al", "Young", 1, "G", 1.0},
         {1990, "C", 3, "Bo", "Moore", 1, "G", 1.0}});
  ASSERT_FALSE(run(""));
  EXPECT_EQ(year_at(0) + year_at(1) + year_at(2), "198019901995");
  ASSERT_FALSE(run("{Down}{F6}"));
  EXPECT_EQ(year_at(0) + year_at(1) + year_at(2), "199519901980");  // Adams, Moore, Young
  EXPECT_EQ(list_attr(0), highlight_colour);
  EXPECT_EQ(settings.PERSORT, 2);
  EXPECT_EQ(settings.SORTORDER, 3);
  // Back and forth: each order's index is created afresh.
  ASSERT_FALSE(run("{F6}{F6}"));
  EXPECT_EQ(settings.PERSORT, 1);
  EXPECT_EQ(year_at(0), "1980");
}

TEST_F(PersonalTest, UnknownOrderCountsAsNameOrderAndF6SwitchesToYears) {
  setup({{1995, "A", 1, "Zed", "Adams", 1, "G", 1.0}, {1980, "B", 2, "Al", "Young", 1, "G", 1.0}}, 3);
  ASSERT_FALSE(run(""));
  EXPECT_EQ(year_at(0), "1995");
  ASSERT_FALSE(run("{F6}"));
  EXPECT_EQ(year_at(0), "1980");
  EXPECT_EQ(settings.PERSORT, 1);
}

TEST_F(PersonalTest, EmptyFileShowsAPlaceholderThatCannotBeChanged) {
  setup({});
  ASSERT_FALSE(run(""));
  EXPECT_EQ(list_row(0), "    0                        0                               0       0.00 ");
  ASSERT_TRUE(run("{F4}{F5}{Down}{PgDn}{PgUp}{Esc}"));
  EXPECT_EQ(session_->bells(), 4);
  EXPECT_TRUE(records().empty());
  Record t = totals();
  EXPECT_EQ(trim(t["TOTALVALUE"]), "0");
  EXPECT_EQ(trim(t["TOTALCARDS"]), "0");
  // The main screen is back: the header and the banner.
  EXPECT_EQ(session_->char_at(0, 0), 218);
  EXPECT_NE(session_->text(24).find("TALLYHOUND"), std::string::npos);
}

}  // namespace
