// With a data drive other than C, the collection is the one entry keeps on
// that drive: the set selection shades and F4-marks the sets it holds, the
// reports of the selected sets and the summary show its counts, and nothing
// of the program directory's own quantities or totals shows through. The
// personal file report reads the personal file where its editor keeps it.
#include <algorithm>
#include <map>

#include "core/main_screen.h"
#include "detail_fixture.h"
#include "reports/personal_file_report.h"
#include "reports/select_card_sets.h"
#include "reports/summary_report.h"

namespace {

constexpr const char* kDriveD = "dosdevices/d:";
// The list window's text area starts at screen row 2, column 43.
constexpr int kListRow = 2, kListCol = 43;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every record of a table, each field as stored (blank numbers left out).
std::vector<Record> read_records(const std::string& name) {
  std::vector<Record> out;
  if (tbl_open(name) < 0) return out;
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    Record rec;
    for (int f = 0; f < fld_count(); ++f) {
      std::string v = rtrim(fld_str(f));
      if (fld_type(f) == 'N' && v.find_first_not_of(' ') == std::string::npos) continue;
      rec[fld_name(f)] = v;
    }
    out.push_back(rec);
  }
  tbl_close();
  return out;
}

// Drive D holds the demo collection (its catalogue, in the order asked for,
// its quantities and personal totals); the program directory holds another:
// no copies in its quantity tables, and catalogue totals on exactly the sets
// D holds nothing of.
class OtherDataDriveTest : public DetailDirTest {
 protected:
  void SetUp() override {
    DetailDirTest::SetUp();
    demo();
    fs::create_directories(kDriveD);
    for (const std::string& name : {quantity_name(false), quantity_name(true), personal_totals_name()})
      fs::copy_file(name, fs::path(kDriveD) / name);
    const std::vector<Record> sets = read_records(catalog_name());
    for (const Record& s : sets) held_[rtrim(s.at("FILENAME"))] = std::stod(s.at("TOTALCARDS"));
    write_drive_d_catalog(false);
    write_quantities(quantity_name(false),
                     std::vector<Counts5>(read_quantities(quantity_name(false)).size()));
    write_quantities(quantity_name(true), std::vector<Counts5>(read_quantities(quantity_name(true)).size()));
    ASSERT_GE(tbl_open(catalog_name()), 0);
    for (int32_t r = 1; r <= tbl_reccount(); ++r) {
      tbl_go(r);
      const bool held_on_d = held_[rtrim(fld_str(fld_ref("FILENAME")))] > 0;
      EXPECT_EQ(fld_replace(fld_ref("TOTALCARDS"), held_on_d ? 0.0 : 3.0), 0);
      EXPECT_EQ(fld_replace(fld_ref("TOTALVALUE"), held_on_d ? 0.0 : 300.0), 0);
      ASSERT_EQ(tbl_write(r), 0);
    }
    tbl_close();
    settings.DATADIR = "D";
  }
  // D's catalogue: the program directory's sets with D's totals, in the same
  // record order or reversed (a copy need not keep the order).
  void write_drive_d_catalog(bool reversed) {
    std::vector<Record> sets = read_records(catalog_name());
    for (Record& s : sets) {
      s["TOTALCARDS"] = std::to_string(held_[rtrim(s["FILENAME"])]);
      s.erase("PRINT");
    }
    if (reversed) std::reverse(sets.begin(), sets.end());
    write_records((fs::path(kDriveD) / catalog_name()).string(), set_catalog_fields(), sets);
  }
  bool held_on_d(const std::string& title) const {
    auto it = held_.find(title);
    return it != held_.end() && it->second > 0;
  }
  // The program directory's set names in record order.
  static std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const Record& s : read_records(catalog_name())) out.push_back(rtrim(s.at("FILENAME")));
    return out;
  }

  std::map<std::string, double> held_;  // TOTALCARDS on D, by set name
};

TEST_F(OtherDataDriveTest, SelectionShadesAndF4MarksTheSetsDriveDHolds) {
  const std::vector<std::string> all = titles();
  std::string expected_marks;
  for (const std::string& t : all) expected_marks += held_on_d(t) ? 'X' : ' ';
  ASSERT_EQ(std::count(expected_marks.begin(), expected_marks.end(), 'X'), 13);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "D's catalogue reversed" : "D's catalogue in the same order");
    write_drive_d_catalog(reversed);
    // The first page as it stands when the first key is awaited.
    keys("");
    try {
      select_card_sets();
      ADD_FAILURE() << "the selection ended without a key";
    } catch (const ScriptExhausted&) {}
    for (int row = 0; row < kSelectRows; ++row) {
      const std::string& t = all[static_cast<std::size_t>(row)];
      const uint8_t want = row == 0 ? (held_on_d(t) ? marked_colour : highlight_colour)
                                    : (held_on_d(t) ? emphasis_colour : window_colour);
      EXPECT_EQ(fe_.attr_at(kListRow + row, kListCol + 5), want) << t;
    }
    tbl_close_all();
    close_progress_window();
    wn_startup();

    keys("F4 F3");
    try {
      select_card_sets();
    } catch (const ScriptExhausted& e) {
      FAIL() << e.screen_text();
    }
    EXPECT_EQ(catalog_marks(), expected_marks);
  }
}

TEST_F(OtherDataDriveTest, SelectedSetsReportDriveDsCards) {
  // Inventory, Selected Card Sets, F4 (every set holding cards), F3, the file name.
  keys("Enter Down Enter Down Enter F4 F3 Enter");
  try {
    print_reports_menu();
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  std::vector<std::string> reported;
  std::string set;
  for (const std::string& l : split_lines(read_bytes("REPORT.TXT"))) {
    const std::size_t title = l.find(" INVENTORY REPORT");
    if (title != std::string::npos)
      set = l.substr(l.find_first_not_of(' '), title - l.find_first_not_of(' '));
    if (l.find("GRAND TOTALS") == std::string::npos) continue;
    reported.push_back(set);
    // Each set's cards as the drive keeps them, none of the program directory's.
    EXPECT_EQ(std::stod(l.substr(l.find("GRAND TOTALS") + 12)), held_[set]) << set;
  }
  std::vector<std::string> expected;
  for (const std::string& t : titles())
    if (held_on_d(t)) expected.push_back(t);
  EXPECT_EQ(reported, expected);
}

TEST_F(OtherDataDriveTest, SummaryCountsDriveDsTotals) {
  // The summary cuts set names to its 24-character column.
  std::map<std::string, double> by_description;
  double on_d = 0;
  for (const auto& [name, n] : held_) {
    by_description[name.substr(0, 24)] = n;
    on_d += n;
  }
  const std::string bytes = report_file([] { write_summary(2); });
  double cards = 0;
  std::size_t lines = 0;
  for (const std::string& l : split_lines(bytes)) {
    if (l.size() < 50 || l.compare(0, 11, std::string(11, ' ')) != 0 || l[11] == ' ' || l[11] == '=')
      continue;
    const std::string description = rtrim(l.substr(11, 24));
    if (description == "SET DESCRIPTION" || description == "PERSONAL FILE" || description == "GRAND TOTALS")
      continue;
    ++lines;
    const double shown = std::stod(l.substr(40, 9));
    cards += shown;
    ASSERT_EQ(by_description.count(description), 1u) << l;
    EXPECT_EQ(shown, by_description[description]) << description;
  }
  EXPECT_EQ(lines, held_.size());
  EXPECT_EQ(cards, on_d);
}

// The editor and the update keep the personal file in the program directory;
// a personal file lying on the data drive is not the collector's.
TEST_F(OtherDataDriveTest, PersonalFileReportReadsTheEditorsFile) {
  write_personal_file({{1990, "ON DRIVE D", 7, "Dan", "Dee", 2, "M", 3.50}});
  fs::copy_file(personal_name(), fs::path(kDriveD) / personal_name());
  write_personal_file({{1990, "PROGRAM DIR", 8, "Paul", "Pee", 1, "G", 1.25}});
  const std::string bytes = report_file([] { personal_file_report(); });
  EXPECT_NE(bytes.find("PROGRAM DIR"), std::string::npos);
  EXPECT_EQ(bytes.find("ON DRIVE D"), std::string::npos);
}

}  // namespace
