// The football sample ships FBCARDS.DBF in the layout from before the
// catalogue gained two runs of cards, as tables copied from old media are.
// Before and after the program's first opening of it, the export and the
// player reports show the counts the program itself loads for every card,
// whatever set is the work file.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "../reports/report_test_support.h"
#include "cards/card_table.h"
#include "core/start_up.h"
#include "reports/player_reports.h"
#include "tools/export/collection_export.h"

namespace fs = std::filesystem;

namespace {

using Counts = std::array<int, 5>;
// A card as shown: set name, card number, the five counts.
using CardCounts = std::tuple<std::string, int, Counts>;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The fields of one CSV line (quoted fields with doubled quotes).
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The catalogue lines of an export.
std::set<CardCounts> exported_cards(const std::string& csv) {
  std::set<CardCounts> out;
  for (const std::string& line : split_lines(csv)) {
    const std::vector<std::string> f = csv_fields(line);
    if (f.size() != 11 || f[0] != "catalogue") continue;
    Counts c{};
    for (int k = 0; k < 5; ++k)
      c[static_cast<std::size_t>(k)] = std::stoi(f[static_cast<std::size_t>(4 + k)]);
    out.insert({f[1], std::stoi(f[2]), c});
  }
  return out;
}

class FootballCountsTest : public ReportDirTest {
 protected:
  void SetUp() override {
    ReportDirTest::SetUp();
    select_edition(2);
    SampleSources src;
    SampleEdition sample;
    std::string why;
    ASSERT_TRUE(load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/football", &src, &why)) << why;
    ASSERT_TRUE(build_sample(src, current_edition(), {1, true}, &sample, &why)) << why;
    ASSERT_TRUE(write_sample(sample, ".", &why)) << why;
    ASSERT_TRUE(sample.old_football_layout);
    touch(program_file_name());
    argv0_ = (dir_ / program_file_name()).string();
    argv_[0] = argv0_.data();
    start_up(1, argv());
    settings.PRINTER = "FILE";
    settings.PRTFILE = "REPORT  ";
    shipped_records_ = records(quantity_name(false));
  }
  void TearDown() override {
    select_edition(3);
    ReportDirTest::TearDown();
  }
  static int32_t records(const std::string& name) {
    if (tbl_open(name) < 0) return -1;
    const int32_t n = tbl_reccount();
    tbl_close();
    return n;
  }
  // The names of the catalogue's sets, in record order.
  static std::vector<std::string> set_names() {
    std::vector<std::string> out;
    EXPECT_GE(tbl_open(catalog_name()), 0);
    for (int32_t r = 1; r <= tbl_reccount(); ++r) {
      tbl_go(r);
      out.push_back(rtrim(fld_str(fld_ref("FILENAME"))));
    }
    tbl_close();
    return out;
  }
  // Makes the catalogue's set of that name the work file, as choosing it does.
  static void work_on(const std::string& name) {
    ASSERT_GE(tbl_open(catalog_name()), 0);
    bool found = false;
    for (int32_t r = 1; r <= tbl_reccount() && !found; ++r) {
      tbl_go(r);
      if (rtrim(fld_str(fld_ref("FILENAME"))) != name) continue;
      found = true;
      settings.work.FILENAME = name;
      settings.work.FIRSTCARD = static_cast<int16_t>(fld_double(fld_ref("FIRSTCARD")));
      for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        settings.work.VALFILE[k] = fld_str(fld_ref("SETVALFIL" + n));
        settings.work.BEG_NO[k] = fld_double(fld_ref("SETBEG" + n));
        settings.work.BEG_CARDS[k] = fld_double(fld_ref("SETBEGCRD" + n));
        settings.work.NO_CARDS[k] = fld_double(fld_ref("SETNOCARD" + n));
      }
      settings.item_noun = item_noun_for(settings.work.VALFILE[0]);
    }
    tbl_close();
    ASSERT_TRUE(found) << name;
  }
  // The cards of a set as the program loads them for its entry screens:
  // every card, by number.
  static std::map<int, Counts> program_cards(const std::string& name) {
    std::map<int, Counts> out;
    work_on(name);
    EXPECT_EQ(load_set_cards(), 0) << name;
    close_progress_window();
    for (int i = 1; i <= set_card_count(); ++i) {
      Counts c{};
      for (int k = 0; k < 5; ++k) c[static_cast<std::size_t>(k)] = card_table[i].quantity[k];
      out[settings.work.FIRSTCARD + i - 1] = c;
    }
    return out;
  }
  static std::string exported() {
    ExportOptions options;
    options.edition = &current_edition();
    std::string csv, error;
    EXPECT_TRUE(export_collection(options, &csv, &error)) << error;
    return csv;
  }
  int32_t shipped_records_ = 0;
};

TEST_F(FootballCountsTest, ExportShowsTheProgramsCountsBeforeAndAfterTheFirstOpening) {
  const std::string before = exported();
  EXPECT_EQ(records(quantity_name(false)), shipped_records_);  // the export changed nothing

  // The program's view of every set; its first load changes the table's layout.
  std::set<CardCounts> program;
  for (const std::string& name : set_names())
    for (const auto& [number, counts] : program_cards(name))
      if (counts != Counts{}) program.insert({name, number, counts});
  EXPECT_EQ(records(quantity_name(false)), settings.CARDSSIZE);

  const std::string after = exported();
  EXPECT_EQ(after, before);
  const std::set<CardCounts> shown = exported_cards(before);
  std::vector<CardCounts> only_exported, only_program;
  std::set_difference(shown.begin(), shown.end(), program.begin(), program.end(),
                      std::back_inserter(only_exported));
  std::set_difference(program.begin(), program.end(), shown.begin(), shown.end(),
                      std::back_inserter(only_program));
  EXPECT_EQ(only_exported.size(), 0u);
  EXPECT_EQ(only_program.size(), 0u);
  EXPECT_GT(program.size(), 1000u);
  EXPECT_NE(before.find("catalogue,1991 Pacific,101,Dave Krieg,0,0,0,1,0,1,"), std::string::npos);
  EXPECT_EQ(before.find("catalogue,1991 Pacific,419,Dave Krieg"), std::string::npos);
}

// The player report opens the regular sets' table while the work file is the
// complete-sets entry: the table still gets its layout change and its padding.
TEST_F(FootballCountsTest, PlayerReportWithTheCompleteSetsAsWorkFileShowsTheProgramsCounts) {
  work_on("Complete Sets");
  int32_t krieg = 0;
  ASSERT_GE(tbl_open(player_table_name()), 0);
  for (int32_t r = 1; r <= tbl_reccount() && !krieg; ++r) {
    tbl_go(r);
    if (rtrim(fld_str(fld_ref("LNAME"))) == "Krieg") krieg = r;
  }
  tbl_close();
  ASSERT_GT(krieg, 0);
  auto report = [&] {
    ASSERT_GE(tbl_open(player_table_name()), 0);
    tbl_go(krieg);
    EXPECT_EQ(fld_replace(fld_ref("PRINT"), "X"), 0);
    ASSERT_EQ(tbl_write(krieg), 0);
    tbl_close();
    report_reset_run();
    fs::remove("REPORT.TXT");
    keys("Enter");  // the file name
    try {
      player_report(kPlayerInventory);
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.screen_text();
    }
  };
  report();  // the first opening of the shipped table
  const std::string first = read_bytes("REPORT.TXT");
  EXPECT_EQ(records(quantity_name(false)), settings.CARDSSIZE);
  report();
  EXPECT_EQ(read_bytes("REPORT.TXT"), first);

  // Every card line agrees with the program's own load of its set.
  std::map<std::string, std::map<int, Counts>> sets;
  std::vector<int> pacific;
  for (const std::string& l : split_lines(first)) {
    if (l.size() != 70 || !std::isdigit(static_cast<unsigned char>(l[10]))) continue;
    const std::string set = rtrim(l.substr(10, 24));
    const int number = std::stoi(l.substr(35, 4));
    Counts shown{};
    for (int k = 0; k < 5; ++k)
      shown[static_cast<std::size_t>(k)] = l[static_cast<std::size_t>(41 + 4 * k)] - '0';
    if (!sets.count(set)) sets[set] = program_cards(set);
    EXPECT_EQ(shown, sets[set][number]) << l;
    if (set == "1991 Pacific") pacific.push_back(number);
  }
  EXPECT_EQ(pacific, (std::vector<int>{101, 260, 525}));
  EXPECT_EQ(sets["1991 Pacific"][101], (Counts{0, 0, 0, 1, 0}));
}

}  // namespace
