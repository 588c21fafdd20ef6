// Totals through the whole program: a set's totals land on the catalogue
// record of exactly its name, whichever of two sets sharing the start of
// their names comes first in the file; and a set emptied card by card keeps
// no totals, through quick entry and the update of all data files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "program_fixture.h"
#include "reliability_support.h"

namespace {

using namespace reliability;

// Field `field` of record `recno`, read with the table layer.
double number_of(const std::string& table, int32_t recno, const char* field) {
  EXPECT_GE(tbl_open(table), 0) << table;
  tbl_go(recno);
  const double v = fld_double(fld_ref(field));
  tbl_close();
  return v;
}

void set_field(const std::string& table, int32_t recno, const char* field, const std::string& text) {
  ASSERT_GE(tbl_open(table), 0) << table;
  ASSERT_EQ(tbl_go(recno), kTblOk);
  EXPECT_EQ(fld_replace(fld_ref(field), text), 0);
  ASSERT_EQ(tbl_write(recno), 0);
  tbl_close();
}

void set_number(const std::string& table, int32_t recno, const char* field, double value) {
  ASSERT_GE(tbl_open(table), 0) << table;
  ASSERT_EQ(tbl_go(recno), kTblOk);
  EXPECT_EQ(fld_replace(fld_ref(field), value), 0);
  ASSERT_EQ(tbl_write(recno), 0);
  tbl_close();
}

// Makes catalogue record `recno` the work file, as choosing it does.
void choose(int32_t recno) {
  static const char* const numbers[][2] = {{"FIRSTCARD", "FIRSTCARD"},   {"BEG_NO1", "SETBEG1"},
                                           {"BEG_CARDS1", "SETBEGCRD1"}, {"NO_CARDS1", "SETNOCARD1"},
                                           {"BEG_NO2", "SETBEG2"},       {"BEG_CARDS2", "SETBEGCRD2"},
                                           {"NO_CARDS2", "SETNOCARD2"},  {"BEG_NO3", "SETBEG3"},
                                           {"BEG_CARDS3", "SETBEGCRD3"}, {"NO_CARDS3", "SETNOCARD3"}};
  ASSERT_GE(tbl_open(catalog_name()), 0);
  ASSERT_EQ(tbl_go(recno), kTblOk);
  std::string name = fld_str(fld_ref("FILENAME"));
  name.erase(name.find_last_not_of(' ') + 1);
  std::vector<double> values;
  for (const auto& p : numbers) values.push_back(fld_double(fld_ref(p[1])));
  tbl_close();
  ASSERT_GE(tbl_open(edition_config_name()), 0);
  tbl_go(1);
  EXPECT_EQ(fld_replace(fld_ref("FILENAME"), name), 0);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(fld_replace(fld_ref(numbers[i][0]), values[i]), 0);
  for (const char* v : {"VALFILE1", "VALFILE2", "VALFILE3"})
    EXPECT_EQ(fld_replace(fld_ref(v), std::string("1")), 0);
  ASSERT_EQ(tbl_write(1), 0);
  tbl_close();
}

class RightSetTotals : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("th_right_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    std::string why;
    ASSERT_TRUE(make_sample(root_.string(), 1, true, &why)) << why;
    std::ofstream(root_ / "TALHNDH.EXE") << "MZ";
    std::ofstream(root_ / "TALHND.EXE") << "MZ";
  }
  void TearDown() override {
    tbl_close_all();
    fs::remove_all(root_);
  }
  fs::path root_;
};

// Records 15 and 16 (sets the demo leaves empty) get two names, one the start of the other; the shorter
// is the set worked on, first after and then before the longer.
TEST_F(RightSetTotals, TotalsLandOnTheSetOfExactlyThatName) {
  const struct {
    const char* first;
    const char* second;
    int32_t worked_on;
  } orders[] = {{"1983-84 Test Canadian", "1983-84 Test", 16}, {"1983-84 Test", "1983-84 Test Canadian", 15}};
  // Full-screen entry stores the set's totals afresh; quick entry adds each
  // card's change to the stored totals (40 to begin with).
  const struct {
    const char* screen;
    std::string keys;
    double cards;
  } screens[] = {{"full-screen entry", "Down Enter g Down m Esc", 2},
                 {"quick entry", "Down Down Enter 1 Enter g x 2 Enter m x 0 Enter", 42}};
  const fs::path good = root_;
  for (const auto& order : orders) {
    for (const auto& screen : screens) {
      SCOPED_TRACE(std::string(order.first) + " first, " + screen.screen);
      const fs::path work = root_.string() + "_work";
      fs::remove_all(work);
      fs::copy(good, work);
      int32_t other = order.worked_on == 15 ? 16 : 15;
      {
        InDirectory in(work);
        set_field(catalog_name(), 15, "FILENAME", order.first);
        set_field(catalog_name(), 16, "FILENAME", order.second);
        set_number(catalog_name(), 15, "TOTALCARDS", 40);
        set_number(catalog_name(), 16, "TOTALCARDS", 40);
        choose(order.worked_on);
      }
      const RunResult run = run_program(work, screen.keys);
      ASSERT_EQ(run.signal, 0) << run.err;
      InDirectory in(work);
      // Cards 1 and 2 were marked good and mint: two copies where there
      // were none (the demo leaves these sets empty).
      EXPECT_EQ(number_of(catalog_name(), order.worked_on, "TOTALCARDS"), screen.cards) << run.err;
      EXPECT_GT(number_of(catalog_name(), order.worked_on, "TOTALVALUE"), 0);
      EXPECT_EQ(number_of(catalog_name(), other, "TOTALCARDS"), 40) << "totals stored on the other set";
      fs::remove_all(work);
    }
  }
}

// A set whose copies go back to 0 card by card keeps no totals: quick entry
// stores them with every card, and the update finds them right.
TEST_F(RightSetTotals, ASetEmptiedByQuickEntryKeepsNoTotals) {
  InDirectory in(root_);
  // Set 15 with two owned cards (1 good, 2 mint) and their totals stored.
  choose(15);
  const int32_t first = static_cast<int32_t>(number_of(catalog_name(), 15, "SETBEGCRD1"));
  set_number(quantity_name(false), first, "GOOD", 1);
  set_number(quantity_name(false), first + 1, "MINT", 1);
  {
    InDirectory back(fs::temp_directory_path());
    ASSERT_EQ(run_program(root_, "Up Up Up Enter x").signal, 0);  // the update stores the set's totals
  }
  ASSERT_EQ(number_of(catalog_name(), 15, "TOTALCARDS"), 2);
  {
    InDirectory back(fs::temp_directory_path());
    const RunResult run = run_program(root_, "Down Down Enter 1 Enter Del x 2 Enter Del x");
    ASSERT_EQ(run.signal, 0) << run.err;
  }
  // Still inside quick entry (the keys ran out at the number prompt): the
  // catalogue already agrees with the counts.
  EXPECT_EQ(number_of(catalog_name(), 15, "TOTALCARDS"), 0);
  EXPECT_EQ(number_of(catalog_name(), 15, "TOTALVALUE"), 0);
  // Totals left from elsewhere on a set without copies are cleared by the update.
  set_number(catalog_name(), 15, "TOTALCARDS", 7);
  set_number(catalog_name(), 15, "TOTALVALUE", 700);
  {
    InDirectory back(fs::temp_directory_path());
    ASSERT_EQ(run_program(root_, "Up Up Up Enter x").signal, 0);
  }
  EXPECT_EQ(number_of(catalog_name(), 15, "TOTALCARDS"), 0);
  EXPECT_EQ(number_of(catalog_name(), 15, "TOTALVALUE"), 0);
}

// A work file whose numbers are each sound but place the set elsewhere than
// its catalogue record (a settings table edited by another program) would
// read and write another set's records: it is refused, naming the set, and
// nothing is written until the set is chosen again.
TEST_F(RightSetTotals, AWorkFileThatDisagreesWithItsCatalogueRecordIsRefused) {
  {
    InDirectory in(root_);
    choose(15);
    set_number(edition_config_name(), 1, "BEG_CARDS1", 1);  // the first set's records
  }
  const std::string before = read_text(root_ / quantity_name(false));
  for (const char* keys : {"Down Enter m Esc", "Down Down Enter 1 Enter m x 0 Enter"}) {
    SCOPED_TRACE(keys);
    ::setenv("TH_LOG_MESSAGES", "1", 1);
    const RunResult run = run_program(root_, keys);
    ::unsetenv("TH_LOG_MESSAGES");
    ASSERT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(read_text(root_ / quantity_name(false)), before);
    EXPECT_NE(run.err.find("error box: 1964-65 Topps: the current work file places its cards elsewhere"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
