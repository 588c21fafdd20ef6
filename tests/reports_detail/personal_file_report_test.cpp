// The personal file report: year, card type and number order whatever the
// editor left, values as stored, totals of the printed lines.
#include "reports/personal_file_report.h"

#include "detail_fixture.h"

namespace {

// Fixture helpers: one writes the given lines as the personal file, the other runs the report and
// returns its output split into lines.
class PersonalReportTest : public DetailDirTest {
 protected:
  void write_personal(const std::vector<PersonalLine>& lines) { write_personal_file(lines); }
  std::vector<std::string> report() {
    return split_lines(report_file([] { personal_file_report(); }));
  }
};

TEST_F(PersonalReportTest, DemoFileMatchesTheCheckedInCopy) {
  demo();
  // The editor last left the file in name order.
  ASSERT_GE(tbl_open(personal_name()), 0);
  // Creating index 2 leaves the file in that order before the report runs, so the report's own
  // year, type and number order is what the sort check below sees.
  ASSERT_GE(idx_create(personal_index_name(2), personal_index_key(2), 0, 0), 0);
  tbl_close();
  const std::string bytes = report_file([] { personal_file_report(); });
  expect_detail_golden(bytes, "personal_file.txt");
  // Year, then card type, then number.
  const auto lines = split_lines(bytes);
  ASSERT_GT(lines.size(), 12u);
  std::vector<std::string> keys_in_order;
  for (std::size_t i = 6; i + 4 < lines.size(); ++i)
    keys_in_order.push_back(lines[i].substr(0, 4) + lines[i].substr(6, 19) + lines[i].substr(27, 4));
  EXPECT_TRUE(std::is_sorted(keys_in_order.begin(), keys_in_order.end()));
  // After the run, no table is left selected and the progress window is closed.
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(progress_window, nullptr);
}

TEST_F(PersonalReportTest, LinesAsStoredInYearTypeNumberOrderWithTheirTotals) {
  write_personal({
      {1991, "UPPER DECK", 12, "Wayne", "Gretzky", 2, "M", 7.5},
      {1985, "TOPPS", 9, "Mario", "Lemieux", 1, "N", 1234.56},
      {1991, "O-PEE-CHEE", 300, "Pavel", "Bure", 3, "", 0.01},
      {1991, "O-PEE-CHEE", 7, "Joe", "Sakic", 1, "G", 2.0, true},
      {1991, "O-PEE-CHEE", 45, "Eric", "Lindros", 10, "E", 99.99},
  });
  const auto lines = report();
  // The ten fixed lines plus one line for each of the four records that are not marked for
  // removal.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "                             PERSONAL FILE REPORT ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[6], "1985  TOPPS                   9  Mario          Lemieux          1   N   1234.56");
  EXPECT_EQ(lines[7], "1991  O-PEE-CHEE             45  Eric           Lindros         10   E     99.99");
  // The empty condition is printed as a blank column.
  EXPECT_EQ(lines[8], "1991  O-PEE-CHEE            300  Pavel          Bure             3          0.01");
  EXPECT_EQ(lines[9], "1991  UPPER DECK             12  Wayne          Gretzky          2   M      7.50");
  // The line marked for removal is neither printed nor counted.
  EXPECT_EQ(lines[11], "GRAND TOTALS                                                    16       1342.06");
}

TEST_F(PersonalReportTest, EmptyFilePrintsZeroTotalsUnderTheHeadings) {
  write_personal({});
  const auto lines = report();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], "====  ===================  ====  =============  =============  ===  ===  =======");
  EXPECT_EQ(lines[6], "                                                               ===       =======");
  EXPECT_EQ(lines[7], "GRAND TOTALS                                                     0          0.00");
}

}  // namespace
