// The collection summary of a demo collection: exact files in each order,
// agreement between the orders, the screen with its pauses, and failures.
#include "reports/summary_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "golden.h"
#include "report_test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kGolden[4] = {nullptr, "summary_year_descending.txt", "summary_year_ascending.txt",
                                "summary_card_type.txt"};

std::string golden_name(int order) { return std::string("reports/golden/") + kGolden[order]; }

bool is_body_line(const std::string& l) {
  // Set and personal file lines end in a blank; the headings do not.
  return l.size() == 69 && l.compare(0, 11, std::string(11, ' ')) == 0 && l[11] != ' ' && l.back() == ' ';
}

class SummaryTest : public ReportDirTest {
 protected:
  void SetUp() override {
    ReportDirTest::SetUp();
    std::string why;
    ASSERT_TRUE(make_sample(".", 1, true, &why)) << why;
  }
  // The summary in one order to REPORT.TXT; its bytes.
  std::string summary_file(int order) {
    report_reset_run();
    fs::remove("REPORT.TXT");
    keys("Enter");  // the file name
    try {
      write_summary(order);
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.screen_text();
    }
    return read_bytes("REPORT.TXT");
  }
};

TEST_F(SummaryTest, FilesMatchTheCheckedInCopies) {
  for (int order = 1; order <= 3; ++order) expect_golden(golden_name(order), summary_file(order));
  // Nothing stays open behind the report.
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(progress_window, nullptr);
}

TEST_F(SummaryTest, OrdersListTheSameLinesWithTheSameTotals) {
  std::vector<std::string> body[4];
  std::string totals[4];
  for (int order = 1; order <= 3; ++order) {
    std::vector<std::string> lines = split_lines(summary_file(order));
    ASSERT_GE(lines.size(), 10u);
    for (const auto& l : lines)
      if (is_body_line(l)) body[order].push_back(l);
    totals[order] = lines[lines.size() - 3];  // then the two empty closing lines
    EXPECT_EQ(totals[order].substr(0, 23), "           GRAND TOTALS");
    // The personal file first for the oldest-first order, last otherwise.
    const std::string& personal = order == 2 ? body[order].front() : body[order].back();
    EXPECT_EQ(personal.substr(11, 13), "PERSONAL FILE") << order;
    // The grand totals add up every printed line, the personal file's included.
    long long cards = 0, cents = 0;
    for (const auto& l : body[order]) {
      cards += std::stoll(l.substr(40, 9));
      std::string v = l.substr(58, 10);
      cents += std::llround(std::stod(v) * 100);
    }
    EXPECT_EQ(std::stoll(totals[order].substr(42, 7)), cards) << order;
    EXPECT_EQ(std::llround(std::stod(totals[order].substr(58, 10)) * 100), cents) << order;
  }
  EXPECT_EQ(body[1].size(), 57u);  // 55 sets, the complete-sets entry, the personal file
  for (int order = 2; order <= 3; ++order) {
    EXPECT_EQ(totals[order], totals[1]);
    std::vector<std::string> a = body[1], b = body[order];
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << order;
    EXPECT_NE(body[order], body[1]) << order;
  }
}

TEST_F(SummaryTest, PersonalFileWithoutCardsStillHasItsLine) {
  // Neither an empty totals table nor one of zeros leaves the line out.
  for (bool with_record : {false, true}) {
    ASSERT_EQ(tbl_create("HPERSON.TOT", personal_totals_fields()), 0);
    if (with_record)
      write_table("HPERSON.TOT", personal_totals_fields(), {{"TOTALVALUE", "0"}, {"TOTALCARDS", "0"}});
    std::vector<std::string> lines = split_lines(summary_file(1));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 5],
              "           PERSONAL FILE                        0               0.00 ");
  }
}

TEST_F(SummaryTest, ScreenShowsTheGoldenLinesWithPauses) {
  const std::vector<std::string> file = split_lines(read_bytes(golden_path(golden_name(1))));
  ASSERT_GT(file.size(), 60u) << "golden file missing";
  settings.PRINTER = "SCRN";
  keys("Enter Enter Enter Enter");  // the order menu, two pauses, the end
  try {
    summary_report();
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  EXPECT_EQ(fe_.keys_left(), 0u);
  ASSERT_EQ(fe_.snapshots.size(), 4u);
  EXPECT_NE(fe_.snapshots[0][15].find(" Select Sort Order for Report"), std::string::npos);
  auto row = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };
  // First page: an empty row, then the file's lines 0 to 23 (the title's two
  // blank lines included); the 25th row waits for the first key.
  const auto& first = fe_.snapshots[1];
  EXPECT_EQ(first[0], row(""));
  for (std::size_t r = 1; r < 25; ++r) EXPECT_EQ(first[r], row(file[r - 1])) << r;
  // Every later page is a fresh screenful of 25 lines.
  const auto& second = fe_.snapshots[2];
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(second[r], row(file[r + 24])) << r;
  const auto& last = fe_.snapshots[3];
  EXPECT_EQ(last[24], row(file[file.size() - 3]));  // GRAND TOTALS at the bottom
}

TEST_F(SummaryTest, EscAtTheOrderMenuPrintsNothing) {
  keys("Down Esc");
  summary_report();
  EXPECT_TRUE(report_channel.abandoned);
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
  EXPECT_EQ(progress_window, nullptr);
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(SummaryTest, MissingIndexEndsTheRun) {
  fs::remove("TALHNDH3.NDX");
  keys("Enter");  // the fatal message's key
  try {
    write_summary(3);
    FAIL() << "the run went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_TRUE(fe_.ever_showed("  Could not open index file."));
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
}

}  // namespace
