// The detail reports: exact files of the demo collection, and the money
// edges of a four-card set.
#include "detail_fixture.h"

namespace {

TEST_F(DetailDirTest, WorkFileReportsMatchTheCheckedInCopies) {
  demo();
  settings.PCTVAL = 50;
  settings.FSDOLLARS = 1.00f;
  expect_detail_golden(report_file([] { detail_report(kChecklist); }), "checklist.txt");
  expect_detail_golden(report_file([] { detail_report(kInventory); }), "inventory.txt");
  expect_detail_golden(report_file([] { missing_cards_report(); }), "missing_cards.txt");
  expect_detail_golden(report_file([] { cards_for_sale_report(); }), "cards_for_sale.txt");
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(progress_window, nullptr);
}

TEST_F(DetailDirTest, CompleteSetsEntrySpeaksOfSets) {
  demo();
  // The complete-sets entry is the catalogue's last record: the third page's
  // last row, one Up from its first.
  const std::string bytes =
      report_file([] { run_detail_for_selected_sets(kReportChecklist); }, "PgDn PgDn Up Space F3 Enter");
  expect_detail_golden(bytes, "complete_sets_checklist.txt");
  const auto lines = split_lines(bytes);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[4].substr(0, 15), "       SET    N");
  EXPECT_NE(lines[lines.size() - 3].find(" SETS"), std::string::npos);
}

// Checklist and inventory agree on the grand totals, and those are the sums
// of the printed lines; the inventory lists exactly the held cards.
TEST_F(DetailDirTest, ChecklistAndInventoryTotalsAgreeWithTheirLines) {
  demo();
  const auto checklist = split_lines(report_file([] { detail_report(kChecklist); }));
  const auto inventory = split_lines(report_file([] { detail_report(kInventory); }));
  auto body = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::size_t i = 6; i + 4 < lines.size(); ++i) out.push_back(lines[i]);
    return out;
  };
  // Read from the right: a name of 28 characters pushes the columns over by one.
  auto copies_of = [](const std::string& l) {
    int n = 0;
    for (int c = 0; c < 5; ++c) n += l[l.size() - 29 + static_cast<std::size_t>(4 * c)] - '0';
    return n;
  };
  auto cents_of = [](const std::string& s) { return std::llround(std::stod(s) * 100); };
  long long copies = 0, cents = 0;
  std::vector<std::string> held;
  for (const auto& l : body(checklist)) {
    copies += copies_of(l);
    cents += cents_of(l.substr(l.size() - 10));
    if (copies_of(l) > 0) held.push_back(l);
  }
  EXPECT_EQ(body(checklist).size(), 700u);
  EXPECT_EQ(body(inventory), held);
  EXPECT_GT(copies, 0);
  const std::string& total = checklist[checklist.size() - 3];
  EXPECT_EQ(total, inventory[inventory.size() - 3]);
  EXPECT_EQ(std::stoll(total.substr(45, 5)), copies);
  EXPECT_EQ(cents_of(total.substr(62, 10)), cents);
}

TEST_F(EdgeSetTest, ChecklistRoundsEachCopyHalfUpward) {
  const auto lines = split_lines(report_file([] { detail_report(kChecklist); }));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], std::string(27, ' ') + "EDGE SET CHECKLIST REPORT" + std::string(28, ' '));
  EXPECT_EQ(lines[6], "       101    Ann Able                     1   0   0   0   0        0.05");
  EXPECT_EQ(lines[7], "       102    Bob Baker                    0   0   0   0   0        0.00");
  EXPECT_EQ(lines[8], "       103    Cy Cole                      1   0   0   0   0        1.98");
  EXPECT_EQ(lines[9], "       104    Di Dunn                      0   0   0   0   1        2.00");
  EXPECT_EQ(lines[11], "              GRAND TOTALS                       3 CARDS            4.03");
}

TEST_F(EdgeSetTest, SetWithoutCopies) {
  write_quantities(quantity_name(false), {{}, {}, {}, {}});
  const auto checklist = split_lines(report_file([] { detail_report(kChecklist); }));
  EXPECT_EQ(checklist[11], "              GRAND TOTALS                       0 CARDS            0.00");
  const auto inventory = split_lines(report_file([] { detail_report(kInventory); }));
  // Header, title, two empty lines, two headings, the two closing lines, two empty lines.
  ASSERT_EQ(inventory.size(), 10u);
  EXPECT_EQ(inventory[6], "              --------------------------  ------------------- ----------");
  EXPECT_EQ(inventory[7], checklist[11]);
}

TEST_F(EdgeSetTest, MissingCardsPrintUnroundedValuesRoundedOnce) {
  const auto lines = split_lines(report_file([] { missing_cards_report(); }));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[4], "  CARD  NAME                        MINT VALUE   EXCELLENT VALUE   GOOD VALUE");
  // Only the card without copies; 117.5 and 53.5 cents round upward.
  EXPECT_EQ(lines[6], "   102  Bob Baker                        1.18            0.54           0.09");
  EXPECT_EQ(lines[8].substr(50, 13), "End of Report");
  EXPECT_EQ(lines[7], "                                    -----------------------------------------");
}

TEST_F(EdgeSetTest, CardsForSaleAtAPercentageFromAMinimumPrice) {
  struct Case {
    int percent;
    float minimum;
    std::vector<std::string> lines;
  };
  const std::string good103 =
      " 103  Cy Cole                       G       1.98   1       0.99  ______  ______";
  const std::string mint104 =
      " 104  Di Dunn                       M       2.00   1       1.00  ______  ______";
  const Case cases[] = {
      // 0.99 stays out, 0.99875 rounds to 1.00 and is listed.
      {50, 1.00f, {mint104}},
      {50,
       0.00f,
       {" 101  Ann Able                      G       0.05   1       0.02  ______  ______", good103, mint104}},
      {50, 1.01f, {}},
      {100, 2.00f, {" 104  Di Dunn                       M       2.00   1       2.00  ______  ______"}},
  };
  for (const Case& c : cases) {
    settings.PCTVAL = static_cast<int16_t>(c.percent);
    settings.FSDOLLARS = c.minimum;
    const auto lines = split_lines(report_file([] { cards_for_sale_report(); }));
    ASSERT_EQ(lines.size(), 10u + c.lines.size()) << c.percent << " " << c.minimum;
    EXPECT_EQ(lines[2],
              "                        SELLING PRICE " + std::to_string(c.percent) + "% OF RATED VALUE");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 7, lines.begin() + 7 + static_cast<long>(c.lines.size())),
        c.lines)
        << c.percent << " " << c.minimum;
  }
}

}  // namespace

namespace {

// On the screen the report shows the file's lines a screenful at a time: an
// empty first row, 24 lines, then a pause before every further 25.
TEST_F(DetailDirTest, InventoryOnTheScreenPausesEveryScreenful) {
  demo();
  const std::vector<std::string> file =
      split_lines(read_bytes(golden_path("reports_detail/golden/inventory.txt")));
  ASSERT_GT(file.size(), 60u) << "golden file missing";
  const std::size_t rows = file.size() - 2;  // the file's closing empty lines do not reach the screen
  const std::size_t pauses = rows / 25;
  settings.PRINTER = "SCRN";
  std::string script;
  for (std::size_t k = 0; k <= pauses; ++k) script += "Enter ";
  keys(script);
  try {
    detail_report(kInventory);
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  EXPECT_EQ(fe_.keys_left(), 0u);
  ASSERT_EQ(fe_.snapshots.size(), pauses + 1);
  auto row = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };
  const auto& first = fe_.snapshots[0];
  EXPECT_EQ(first[0], row(""));
  for (std::size_t r = 1; r < 25; ++r) EXPECT_EQ(first[r], row(file[r - 1])) << r;
  const auto& second = fe_.snapshots[1];
  for (std::size_t r = 0; r < 25; ++r) EXPECT_EQ(second[r], row(file[r + 24])) << r;
  // The last screen ends with the grand totals, waiting for a key.
  EXPECT_EQ(fe_.snapshots.back()[24], row(file[rows - 1]));
  EXPECT_EQ(progress_window, nullptr);
  EXPECT_EQ(report_channel.screen_window, nullptr);
}

// Esc typed while a multi-set run prints ends the run after that set.
TEST_F(DetailDirTest, EscDuringARunSkipsTheRemainingSets) {
  demo();
  keys("Space Down Space F3 Enter Esc");
  fe_.typeahead = 6;  // every key counts as typed ahead: the Esc arrives while the first report prints
  fe_.polls_before_typeahead = 30;
  report_reset_run();
  try {
    run_detail_for_selected_sets(kReportChecklist);
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  const std::string bytes = read_bytes("REPORT.TXT");
  EXPECT_NE(bytes.find(" CHECKLIST REPORT"), std::string::npos);
  EXPECT_EQ(bytes.find("GRAND TOTALS"), std::string::npos);      // cut short
  EXPECT_EQ(bytes.find(kTestHeader), bytes.rfind(kTestHeader));  // one report only
  EXPECT_EQ(settings.work.FILENAME, "1991-92 Upper Deck");
}

}  // namespace
