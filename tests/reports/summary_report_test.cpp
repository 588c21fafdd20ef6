// The collection summary of a demo collection: exact files in each order,
// agreement between the orders, the screen with its pauses, and failures.
#include "reports/summary_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/money.h"
#include "editions/data_files.h"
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

// Writes `text` as the raw bytes of a field of catalogue record `recno`, as
// another xBase program may have left them.
void poke_catalogue(int32_t recno, const char* field, const std::string& text) {
  ASSERT_GE(tbl_open(catalog_name()), 0);
  std::size_t offset = 1;  // the deletion flag
  int width = 0;
  for (int f = 0; f < fld_count(); ++f) {
    if (fld_name(f) == field) {
      width = fld_width(f);
      break;
    }
    offset += static_cast<std::size_t>(fld_width(f));
  }
  tbl_close();
  ASSERT_GT(width, 0) << field;
  ASSERT_LE(text.size(), static_cast<std::size_t>(width)) << text;
  std::string bytes = read_bytes(catalog_name());
  const auto u16 = [&](std::size_t at) {
    const auto low = static_cast<uint8_t>(bytes[at]), high = static_cast<uint8_t>(bytes[at + 1]);
    return static_cast<std::size_t>(low) | static_cast<std::size_t>(high) << 8;
  };
  const std::size_t at = u16(8) + static_cast<std::size_t>(recno - 1) * u16(10) + offset;
  bytes.replace(at, static_cast<std::size_t>(width),
                std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text);
  write_bytes(catalog_name(), bytes);
}

// The set lines are formatted without printf: they must still be what the
// format "%-24s %9.0f %10s" gives for any stored totals, odd ones included.
TEST_F(SummaryTest, SetLinesAreWhatPrintfGivesForAnyTotals) {
  const struct {
    const char* cards;
    const char* cents;
    const char* name;  // nullptr: the set's own
  } odd[] = {
      {"0", "0", ""},                                                    // nothing held, a blank name
      {"99999999", "999999999999", "A NAME FAR WIDER THAN ITS COLUMN"},  // the widest numbers
      {"-3", "-12345", nullptr},                                         // negative totals
      {"-1", "-1", "X"},                                                 // under a dollar, negative
      {"2.5", "12.5", nullptr},                                          // fractions another program wrote
      {"-0", "-0.5", nullptr},                                           // a negative zero; half a cent
      {"7", "1234567.4999", nullptr},                                    // a fraction under a half
      {"1.5e3", "5", nullptr},                                           // an exponent
      {"*******", "**********", nullptr},                                // an overflow reads 0
  };
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    const auto r = static_cast<int32_t>(i + 1);
    poke_catalogue(r, "TOTALCARDS", odd[i].cards);
    poke_catalogue(r, "TOTALVALUE", odd[i].cents);
    if (odd[i].name) {
      ASSERT_GE(tbl_open(catalog_name()), 0);
      ASSERT_EQ(tbl_go(r), kTblOk);
      ASSERT_EQ(fld_replace(fld_ref("FILENAME"), odd[i].name), 0);
      ASSERT_EQ(tbl_write(r), 0);
      tbl_close();
    }
  }
  // What the format gives for every catalogue record, read as the report reads it.
  std::vector<std::string> expected;
  ASSERT_GE(tbl_open(catalog_name()), 0);
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    const std::string name = fld_str(fld_ref("FILENAME"));
    const std::string desc = name.substr(0, name.find_last_not_of(' ') + 1).substr(0, 24);
    const double cards = fld_double(fld_ref("TOTALCARDS"));
    const auto milli = std::llround(fld_double(fld_ref("TOTALVALUE")) * 1000);
    char line[200];
    std::snprintf(line, sizeof line, "           %-24s     %9.0f         %10s ", desc.c_str(), cards,
                  dollars_text(milli, 1000).c_str());
    expected.push_back(line);
  }
  tbl_close();
  // The report's lines between the headings and the rule over the totals,
  // the personal file's (the last) left out.
  const std::vector<std::string> lines = split_lines(summary_file(1));
  const auto from = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("=====") != std::string::npos; });
  const auto to = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("-----") != std::string::npos; });
  ASSERT_TRUE(from != lines.end() && to != lines.end() && from + 2 <= to);
  std::vector<std::string> body(from + 1, to - 1);
  EXPECT_EQ((to - 1)->substr(11, 13), "PERSONAL FILE");
  std::sort(body.begin(), body.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(body, expected);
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
