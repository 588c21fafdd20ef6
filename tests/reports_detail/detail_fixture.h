// Program directories for the detail, menu and personal file report tests:
// the demo collection with its configuration loaded, or a four-card set whose
// values sit on the rounding edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../reports/report_test_support.h"
#include "card_files_fixture.h"
#include "core/start_up.h"
#include "golden.h"
#include "reports/detail_reports.h"
#include "reports/print_reports_menu.h"

namespace fs = std::filesystem;

// The checked-in copy of a report of this folder.
inline void expect_detail_golden(const std::string& bytes, const std::string& file) {
  expect_golden("reports_detail/golden/" + file, bytes);
}

class DetailDirTest : public ReportDirTest {
 protected:
  // The demo collection, its configuration loaded as at start-up, reports to REPORT.TXT.
  void demo() {
    std::string why;
    ASSERT_TRUE(make_sample(".", 1, true, &why)) << why;
    start_up(1, argv());
    to_report_file();
  }
  void to_report_file() {
    settings.PRINTER = "FILE";
    settings.PRTFILE = "REPORT  ";
    settings.FF = "Y";
    settings.DATADIR = "C";
  }
  // Runs `report` as a fresh run to a new REPORT.TXT (the file name taken
  // with Enter) and returns the file's bytes.
  template <typename Fn>
  std::string report_file(Fn report, const std::string& script = "Enter") {
    report_reset_run();
    fs::remove("REPORT.TXT");
    keys(script);
    try {
      report();
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.screen_text();
    }
    EXPECT_EQ(fe_.keys_left(), 0u);
    return read_bytes("REPORT.TXT");
  }
  // The catalogue record of a set by its title.
  static int32_t catalog_record(const std::string& title) {
    int32_t found = 0;
    if (tbl_open(catalog_name()) < 0) return 0;
    int f = fld_ref("FILENAME");
    for (int r = tbl_top(); r == kTblOk && !found; r = tbl_skip(1)) {
      std::string s = fld_str(f);
      if (s.substr(0, s.find_last_not_of(' ') + 1) == title) found = tbl_recno();
    }
    tbl_close();
    return found;
  }
  // The PRINT marks of the plain catalogue, in record order.
  static std::string catalog_marks() {
    std::string marks;
    if (tbl_open(catalog_name()) < 0) return marks;
    int f = fld_ref("PRINT");
    for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) marks += fld_str(f).substr(0, 1);
    tbl_close();
    return marks;
  }
};

// One set of four cards, numbered from 101, as the current work file:
//   101  base 25,   one good copy          (good value 4.5 cents)
//   102  base 50,   no copies              (mint 117.5, excellent 53.5, good 9 cents)
//   103  base 1100, one good copy          (good 198 cents; half of it 99)
//   104  base 85,   one mint copy          (mint 199.75 cents; half of it 99.875)
class EdgeSetTest : public DetailDirTest {
 protected:
  void SetUp() override {
    DetailDirTest::SetUp();
    CatalogRow set;
    set.name = "EDGE SET";
    set.nocard1 = 4;
    set.firstcard = 101;
    write_catalog(catalog_name(), {set}, false);
    write_values(value_file_name('1'), {{1, 25}, {2, 50}, {3, 1100}, {4, 85}});
    write_names(player_table_name(), {{"Ann", "Able"}, {"Bob", "Baker"}, {"Cy", "Cole"}, {"Di", "Dunn"}});
    write_quantities(quantity_name(false),
                     {{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}});
    allocate_card_table(10);
    settings.CARDSSIZE = 4;
    settings.work = {.FILENAME = "EDGE SET",
                     .FIRSTCARD = 101,
                     .VALFILE = {"1"},
                     .BEG_NO = {1},
                     .BEG_CARDS = {1},
                     .NO_CARDS = {4}};
    settings.item_noun = "CARD";
    to_report_file();
  }
  // The body lines of a report (those starting with a card number column).
  static std::vector<std::string> lines_with(const std::string& bytes, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& l : split_lines(bytes))
      if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
  }
};
