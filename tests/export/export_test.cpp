// The collection as CSV: quoting, card numbers through segments, exact values,
// the personal file, the data drive, and refusals of broken directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editions/data_files.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/file_io.h"
#include "platform/table/table.h"
#include "table_records.h"
#include "tools/export/collection_export.h"
#include "tools/export/csv_text.h"

namespace {

namespace fs = std::filesystem;

// csv_field quotes a field only when it holds a comma, a double quote, a line feed or a carriage
// return, and it doubles every quote inside. A lone quote therefore becomes four quotes. Spaces at
// the ends, apostrophes and the empty string pass through unchanged.
TEST(CsvText, QuotesOnlyWhatMustBeQuoted) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Wayne Gretzky", "Wayne Gretzky"},
      {"", ""},
      {" padded ", " padded "},
      {"O'Reilly", "O'Reilly"},
      {"Smith, Jr.", "\"Smith, Jr.\""},
      {"Jean \"Le Gros\"", "\"Jean \"\"Le Gros\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.in), c.out) << c.in;
  // csv_line joins the fields with commas and ends the line with CR LF, so an empty last field
  // leaves the line ending in a comma.
  EXPECT_EQ(csv_line({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

// A small edition directory built table by table, the current directory of each test.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The process id and the test name keep separate runs and separate tests out of each other's
    // directories. Removing the directory first means it always starts empty.
    dir_ = fs::temp_directory_path() / ("th_export_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The tables are named without a directory, so they are written and read relative to the
    // current directory. TearDown switches back before removing it.
    fs::current_path(dir_);
    reset_file_ops();
    // File operations and critical-error state go back to their defaults, so no hook or error from
    // an earlier test carries over.
    critical_error = CriticalErrorState{};
    // Messages from the table layer collect in reports_, one per line. TearDown installs a
    // reporter that captures nothing before the fixture goes away.
    tbl_set_reporter([this](const std::string& m) { reports_ += m + "\n"; });
    build_edition();
  }
  void TearDown() override {
    tbl_close_all();
    tbl_set_reporter([](const std::string&) {});
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  static Record counts(int g, int v, int e, int n, int m) {
    return {{"GOOD", std::to_string(g)},
            {"VERY_GOOD", std::to_string(v)},
            {"EXCELLENT", std::to_string(e)},
            {"NEAR_MINT", std::to_string(n)},
            {"MINT", std::to_string(m)}};
  }

  // Set "Two Runs" (first card 10): value records 1-2 then 5-6, quantity
  // records 3-4 then 7-8. "One Run" has no second or third segment (the
  // fields of a segment without cards are never looked at). The complete-sets
  // entry has one set held.
  void build_edition() {
    // A blank DATADIR keeps the quantity tables in the current directory;
    // QuantitiesComeFromTheDataDrive sets a drive letter instead.
    write_records(user_config_name(), user_config_fields(), {{{"DATADIR", " "}, {"PRINTER", "SCRN"}}});
    // Each segment n gives SETNOCARDn cards, starting at value record SETBEGn and quantity record
    // SETBEGCRDn. For "Two Runs", card 10 uses records 1 and 3 and card 11 uses records 2 and 4.
    // Card 12 then starts segment 2 at value record 5 and quantity record 7.
    write_records(catalog_name(), set_catalog_fields(),
                  {{{"FILENAME", "Two Runs"},
                    {"FIRSTCARD", "10"},
                    {"SETVALFIL1", "1"},
                    {"SETBEG1", "1"},
                    {"SETBEGCRD1", "3"},
                    {"SETNOCARD1", "2"},
                    {"SETVALFIL2", "1"},
                    {"SETBEG2", "5"},
                    {"SETBEGCRD2", "7"},
                    {"SETNOCARD2", "2"}},
                   {{"FILENAME", "One Run"},
                    {"FIRSTCARD", "1"},
                    {"SETVALFIL1", "1"},
                    {"SETBEG1", "3"},
                    {"SETBEGCRD1", "1"},
                    {"SETNOCARD1", "2"},
                    {"SETNOCARD2", "0"},
                    {"SETVALFIL3", "1"},
                    {"SETBEG3", "99"},
                    {"SETBEGCRD3", "99"},
                    {"SETNOCARD3", "0"}},
                   {{"FILENAME", "Complete Sets"},
                    {"FIRSTCARD", "1"},
                    {"SETVALFIL1", "C"},
                    {"SETBEG1", "1"},
                    {"SETBEGCRD1", "1"},
                    {"SETNOCARD1", "2"}}});
    // PLAYER is the player-table record whose name the line shows; value record 3, for example,
    // names Bob Orr. Condition values derive from BASE: 100 gives 18 cents in good and 235 cents
    // in mint.
    write_records(value_file_name('1'), value_file_fields(false),
                  {{{"PLAYER", "1"}, {"BASE", "100"}},
                   {{"PLAYER", "2"}, {"BASE", "250"}},
                   {{"PLAYER", "3"}, {"BASE", "10"}},
                   {{"PLAYER", "1"}, {"BASE", "5"}},
                   {{"PLAYER", "2"}, {"BASE", "150"}},
                   {{"PLAYER", "3"}, {"BASE", "1"}}});
    // The PLAYER numbers of the complete-sets value file name records of the set-name table, so
    // its record 2 shows as "1990-91 Score".
    write_records(value_file_name('C'), value_file_fields(true),
                  {{{"PLAYER", "1"}, {"BASE", "5000"}}, {{"PLAYER", "2"}, {"BASE", "7000"}}});
    // A non-blank SCARDNO goes in front of the name with its padding kept, giving "RC   Joe Smith,
    // Jr.". The first and last names are joined by one space.
    write_records(player_table_name(), player_table_fields(),
                  {{{"FNAME", "Jean \"Le Gros\""}, {"LNAME", "B\x82liveau"}, {"SCARDNO", "    "}},
                   {{"FNAME", "Joe"}, {"LNAME", "Smith, Jr."}, {"SCARDNO", "RC  "}},
                   {{"FNAME", "Bob"}, {"LNAME", "Orr"}, {"SCARDNO", "X1  "}}});
    write_records(
        set_name_table_name(), set_name_table_fields(),
        {{{"FNAME", "1979-80"}, {"LNAME", "O-Pee-Chee"}}, {{"FNAME", "1990-91"}, {"LNAME", "Score"}}});
    // Records 1-2 "One Run", 3-4 and 7-8 "Two Runs"; the table stops before
    // record 8, which therefore counts as blank.
    write_records(quantity_name(false), quantity_file_fields(),
                  {counts(0, 0, 0, 0, 0), counts(0, 0, 0, 0, 1), counts(1, 0, 0, 0, 2), counts(0, 0, 0, 0, 0),
                   counts(9, 9, 9, 9, 9), counts(9, 9, 9, 9, 9), counts(0, 3, 0, 0, 0)});
    // Only record 2 holds a copy (one excellent), so the second complete set is the only one held.
    write_records(quantity_name(true), quantity_file_fields(),
                  {counts(0, 0, 0, 0, 0), counts(0, 0, 1, 0, 0)});
    // CONDITION picks the column that receives QUANTITY, with N for near mint. A blank condition
    // fills no column but still counts as copies. TOT_VALUE is shown with two decimals.
    write_records(personal_name(), personal_file_fields(),
                  {{{"YEAR", "1984"},
                    {"CARD_TYPE", "7-Eleven Discs"},
                    {"CARD_NO", "12"},
                    {"FNAME", "Wayne"},
                    {"LNAME", "Gretzky"},
                    {"QUANTITY", "2"},
                    {"CONDITION", "N"},
                    {"TOT_VALUE", "6.5"}},
                   {{"YEAR", "1970"},
                    {"CARD_TYPE", "Gone"},
                    {"CARD_NO", "1"},
                    {"FNAME", "Marked"},
                    {"LNAME", "Line"},
                    {"QUANTITY", "5"},
                    {"CONDITION", "M"},
                    {"TOT_VALUE", "99"}},
                   {{"YEAR", "1991"},
                    {"CARD_TYPE", "Kraft"},
                    {"CARD_NO", "7"},
                    {"LNAME", "Unknown"},
                    {"QUANTITY", "3"},
                    {"CONDITION", " "},
                    {"TOT_VALUE", "0.15"}}});
    // Record 2 is deleted, so the export must skip it and "Marked Line" never appears.
    ASSERT_GE(tbl_open(personal_name()), 0);
    EXPECT_EQ(tbl_delete(2), 0);
    tbl_close();
  }

  std::string run(bool all = false) {
    std::string csv, error;
    ExportOptions options;
    options.all_cards = all;
    EXPECT_TRUE(export_collection(options, &csv, &error)) << error;
    return csv;
  }
  // A refused export must leave the output empty and return the reason.
  std::string failure() {
    std::string csv, error;
    EXPECT_FALSE(export_collection(ExportOptions{}, &csv, &error));
    EXPECT_TRUE(csv.empty());
    return error;
  }

  fs::path old_, dir_;
  std::string reports_;
};

constexpr const char* kHeading =
    "Source,Set,Card,Name,Good,Very Good,Excellent,Near Mint,Mint,Copies,Value\r\n";

// Cards 11 and 13 of "Two Runs" and card 1 of "One Run" have all-zero counts, so without all_cards
// they get no line. Card 2 of "One Run" uses value record 4 and quantity record 2.
TEST_F(ExportTest, CardsHeldThroughSegmentsWithExactValuesThenThePersonalFile) {
  EXPECT_EQ(run(), std::string(kHeading) +
                       // card 10: 1 good and 2 mint of a one-dollar card: 18 + 2 * 235 cents
                       "catalogue,Two Runs,10,\"Jean \"\"Le Gros\"\" B\u00e9liveau\",1,0,0,0,2,3,4.88\r\n"
                       // card 13 is the second card of segment 2: value record 6, quantity record 8
                       // (beyond the table, blank); card 12 is quantity record 7
                       "catalogue,Two Runs,12,\"RC   Joe Smith, Jr.\",0,3,0,0,0,3,3.21\r\n"
                       // segment 3 of "One Run" follows an empty segment 2 and is not read
                       "catalogue,One Run,2,\"Jean \"\"Le Gros\"\" B\u00e9liveau\",0,0,0,0,1,1,0.12\r\n"
                       "catalogue,Complete Sets,2,1990-91 Score,0,0,1,0,0,1,74.90\r\n"
                       "personal,1984 7-Eleven Discs,12,Wayne Gretzky,0,0,0,2,0,2,6.50\r\n"
                       "personal,1991 Kraft,7,Unknown,0,0,0,0,0,3,0.15\r\n");
}

TEST_F(ExportTest, AllAddsTheCardsNotHeldAtNoValue) {
  std::string csv = run(true);
  EXPECT_NE(csv.find("catalogue,Two Runs,11,\"RC   Joe Smith, Jr.\",0,0,0,0,0,0,0.00\r\n"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find("catalogue,Two Runs,13,Bob Orr,0,0,0,0,0,0,0.00\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("catalogue,One Run,1,Bob Orr,0,0,0,0,0,0,0.00\r\n"), std::string::npos) << csv;
  std::size_t lines = 0;
  for (char c : csv) lines += c == '\n';
  // 11 lines: 1 heading, 4 "Two Runs" cards, 2 "One Run" cards, 2 complete sets and the 2 personal
  // records not deleted.
  EXPECT_EQ(lines, 1u + 4 + 2 + 2 + 2);  // heading, both sets, complete sets, personal lines
}

TEST_F(ExportTest, QuantitiesComeFromTheDataDrive) {
  // DATADIR D sends both quantity tables to drive D:, which the test creates as a directory here.
  fs::create_directories("dosdevices/d:");
  write_records(user_config_name(), user_config_fields(), {{{"DATADIR", "D"}}});
  write_records("D:" + quantity_name(false), quantity_file_fields(),
                {counts(0, 0, 0, 0, 0), counts(0, 0, 0, 0, 0), counts(0, 0, 0, 0, 0), counts(0, 0, 0, 1, 0)});
  // An empty complete-sets quantity table means no complete set is held.
  write_records("D:" + quantity_name(true), quantity_file_fields(), {});
  std::string csv = run();
  EXPECT_NE(csv.find("catalogue,Two Runs,11,\"RC   Joe Smith, Jr.\",0,0,0,1,0,1,5.23\r\n"), std::string::npos)
      << csv;
  EXPECT_EQ(csv.find("Two Runs,10"), std::string::npos)
      << "counts of the program directory's table were used";
  EXPECT_EQ(csv.find("Complete Sets"), std::string::npos);
}

TEST_F(ExportTest, BrokenDirectoriesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string expected;
  } cases[] = {
      {"no catalogue", [] { fs::remove(catalog_name()); }, "cannot open " + catalog_name()},
      {"data drive not ready",
       [] {
         // Nothing is created for drive E, so the quantity table cannot be opened there.
         write_records(user_config_name(), user_config_fields(), {{{"DATADIR", "E"}}});
       },
       "cannot open E:" + quantity_name(false)},
      {"value record missing",
       [] {
         // A single value record, while segment 1 of "Two Runs" needs records 1 to 2.
         write_records(value_file_name('1'), value_file_fields(false), {{{"PLAYER", "1"}, {"BASE", "1"}}});
       },
       "Two Runs: value records 1 to 2 run past the 1 records of the " + value_file_name('1') +
           " value file."},
      {"name record missing",
       [] {
         // A single player record, while card 12's value record names player 2.
         write_records(player_table_name(), player_table_fields(), {{{"FNAME", "A"}}});
       },
       "Two Runs: card 12 names record 2, which " + player_table_name() + " does not hold"},
      {"no personal file", [] { fs::remove(personal_name()); }, "cannot open " + personal_name()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages the edition, so every case first closes any open table and rebuilds the
    // whole edition before doing its own damage.
    tbl_close_all();
    build_edition();
    c.damage();
    std::string error = failure();
    // rfind at position 0 checks only that the error begins with the expected text.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    // A refused export must close every table it opened, leaving tbl_selected at -1.
    EXPECT_EQ(tbl_selected(), -1) << "a table was left open";
  }
}

}  // namespace
