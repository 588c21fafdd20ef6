// The football sample ships its quantity table in the old layout; the upkeep
// the program runs on opening the table must turn it into the layout the
// sample's catalogue describes, once.
#include <string>

#include "card_files_fixture.h"
#include "cards/quantity_upkeep.h"
#include "core/money.h"
#include "editions/data_files.h"
#include "program_fixture.h"
#include "tools/sample/football_layout.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

namespace {

class FootballSampleTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    SampleSources src;
    std::string why;
    ASSERT_TRUE(load_sample_sources(std::string(TH_SOURCE_DIR) + "/data/football", &src, &why)) << why;
    ASSERT_TRUE(build_sample(src, football_, {1, true}, &sample_, &why)) << why;
    ASSERT_TRUE(write_sample(sample_, ".", &why)) << why;
    settings.DATADIR = "C";
    settings.work.VALFILE[0] = "1";
    ASSERT_GE(tbl_open(edition_config_name(football_)), 0);
    settings.CARDSSIZE = fld_double(fld_ref("CARDSSIZE"));
    tbl_close();
  }
  // What load_set_cards does with the quantity table it opens.
  void open_and_fix() {
    quantity_slots.table = tbl_open(quantity_name(false, football_));
    ASSERT_GE(quantity_slots.table, 0);
    for (int k = 0; k < 5; ++k) quantity_slots.field[k] = fld_ref(kConditionFields[k]);
    fix_quantity_file(false, football_);
    tbl_close();
    quantity_slots.table = -1;
  }
  static int64_t owned(const std::vector<Counts5>& rows, int32_t from, int32_t to) {
    int64_t n = 0;
    for (int32_t r = from; r <= to && r <= static_cast<int32_t>(rows.size()); ++r)
      for (int c : rows[static_cast<size_t>(r - 1)]) n += c;
    return n;
  }
  const Edition& football_ = *find_edition(2);
  SampleEdition sample_;
  ScriptedSession session_;
};

TEST_F(FootballSampleTest, ShipsAnOldLengthTableWithOwnedCardsOnBothSidesOfEachRun) {
  ASSERT_TRUE(sample_.old_football_layout);
  const std::vector<Counts5> shipped = read_quantities(quantity_name(false, football_));
  const int32_t length = static_cast<int32_t>(shipped.size());
  EXPECT_EQ(length, static_cast<int32_t>(sample_.quantities.size()) - kFootballGained);
  EXPECT_GE(length, kFootballOldShortest);
  EXPECT_LE(length, kFootballOldLongest);
  EXPECT_GT(settings.CARDSSIZE, kFootballOldLongest);
  // Owned cards before the first run, between the runs and after the second:
  // every branch of the change has records to move.
  EXPECT_GT(owned(shipped, 1, 18495), 0);
  EXPECT_GT(owned(shipped, 18496, 21644), 0);
  EXPECT_GT(owned(shipped, 21645, length), 0);
}

TEST_F(FootballSampleTest, FirstOpeningMovesEveryRecordToTheCatalogueLayout) {
  const std::vector<Counts5> shipped = read_quantities(quantity_name(false, football_));
  open_and_fix();
  const std::vector<Counts5> changed = read_quantities(quantity_name(false, football_));
  ASSERT_EQ(changed.size(), static_cast<size_t>(settings.CARDSSIZE));

  // The catalogue's layout, record for record, then the padding blank.
  std::vector<Counts5> expected = sample_.quantities;
  expected.resize(changed.size(), Counts5{});
  size_t first_wrong = 0;
  while (first_wrong < changed.size() && changed[first_wrong] == expected[first_wrong]) ++first_wrong;
  EXPECT_EQ(first_wrong, changed.size()) << "record " << first_wrong + 1 << " differs";

  // The moves spelled out: old records keep their number before 18496, are
  // 11 further on up to old 21644, 49 further on after it; the runs are blank.
  for (int32_t old : {1, 18495, 18496, 21644, 21645, static_cast<int32_t>(shipped.size())}) {
    const int32_t moved = old < 18496 ? old : old < 21645 ? old + 11 : old + 49;
    EXPECT_EQ(changed[static_cast<size_t>(moved - 1)], shipped[static_cast<size_t>(old - 1)])
        << "old record " << old;
  }
  for (const GainedRun& run : kFootballGainedRuns) EXPECT_EQ(owned(changed, run.first, run.last), 0);
  EXPECT_EQ(owned(changed, 1, static_cast<int32_t>(changed.size())),
            owned(shipped, 1, static_cast<int32_t>(shipped.size())));
}

TEST_F(FootballSampleTest, LaterOpeningsLeaveTheChangedTableAlone) {
  open_and_fix();
  const std::vector<Counts5> once = read_quantities(quantity_name(false, football_));
  open_and_fix();
  EXPECT_EQ(read_quantities(quantity_name(false, football_)), once);
}

}  // namespace
