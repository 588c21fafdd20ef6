// The football sample: its own lists, two value tables, and a quantity table
// shipped in the old layout that the checker reads as the program will.
#include <gtest/gtest.h>

#include "sample_fixture.h"
#include "tools/sample/football_layout.h"

namespace sample_test {
namespace {

const Edition& football() { return *find_edition(2); }

SampleSources football_sources() {
  SampleSources src;
  std::string error;
  EXPECT_TRUE(load_sample_sources(std::string(TH_SOURCE_DIR) + "/data/football", &src, &error)) << error;
  return src;
}

TEST(FootballSample, GeneratedByTheProgramItChecksClean) {
  TempDir dir;
  ASSERT_EQ(std::system(("'" + generator() + "' '" + dir.path() + "' --edition 2 --demo >/dev/null").c_str()),
            0);
  EXPECT_TRUE(fs::exists(dir / value_file_name('2', football())));
  EXPECT_FALSE(fs::exists(dir / value_file_name('3', football())));
  EXPECT_EQ(count_of(dir / quantity_name(false, football())), 22774 - kFootballGained);
  CheckResult r = check_edition(dir.path(), football(), {index_dump()});
  EXPECT_TRUE(r.ok()) << problems_of(r);
  EXPECT_GT(r.owned_cards, 0);
}

// A CARDSSIZE within the old lengths would have each opening shift the
// records again; a table moved by hand no longer matches the catalogue totals.
TEST(FootballSample, CheckerFindsALayoutTheProgramWouldSpoil) {
  TempDir dir;
  SampleEdition e;
  std::string error;
  ASSERT_TRUE(build_sample(football_sources(), football(), {1, true}, &e, &error)) << error;
  ASSERT_TRUE(write_sample(e, dir.path(), &error)) << error;
  set_field(dir / edition_config_name(football()), 1, "CARDSSIZE", std::to_string(kFootballOldLongest));
  CheckResult r = check_edition(dir.path(), football());
  EXPECT_NE(problems_of(r).find("change its layout again"), std::string::npos) << problems_of(r);

  TempDir moved;
  ASSERT_TRUE(write_sample(e, moved.path(), &error)) << error;
  // An owned card between the runs put back where the old layout keeps it
  // no longer lines up with its set once the change runs.
  const std::string q = moved / quantity_name(false, football());
  int32_t owned = 0;
  for (int32_t rec = 18496; rec <= 21644 && owned == 0; ++rec)
    if (get_field(q, rec, "MINT") != "" || get_field(q, rec, "NEAR_MINT") != "" ||
        get_field(q, rec, "EXCELLENT") != "")
      owned = rec;
  ASSERT_GT(owned, 0);
  set_field(q, owned, "GOOD", "9");
  EXPECT_FALSE(check_edition(moved.path(), football()).ok());
}

// Lists that give a new-layout table the program would take for an old one
// are refused rather than shipped to be corrupted; longer ones ship in the
// old layout, shorter ones as they are.
TEST(FootballSample, QuantityTableLengthDecidesTheLayoutShipped) {
  const SampleSources src = football_sources();
  size_t pacific = 0;
  while (src.sets[pacific].label != "Pacific") ++pacific;
  int before = 0;  // cards of the sets in front of the 1991 Pacific set
  for (size_t i = 0; i < pacific; ++i)
    for (int n : src.sets[i].segments) before += n;
  struct Case {
    int total;  // cards up to and including the Pacific set, which ends the catalogue
    bool refused, old_layout;
  } cases[] = {{21694, false, true}, {21693, true, false}, {before + 120, true, false}};
  for (const Case& c : cases) {
    SampleSources s = src;
    s.sets.resize(pacific + 1);
    s.sets[pacific].segments = {c.total - before - 110, 110};
    s.settings.work_file = "1991 Topps";
    SampleEdition e;
    std::string error;
    const bool built = build_sample(s, football(), {}, &e, &error);
    EXPECT_EQ(!built && error.find("old layout") != std::string::npos, c.refused) << c.total << ": " << error;
    if (built) {
      EXPECT_EQ(e.old_football_layout, c.old_layout) << c.total;
    }
  }
  // The hockey lists under football names: far shorter than any old table.
  SampleEdition hockey_lists = build({}, football());
  EXPECT_FALSE(hockey_lists.old_football_layout);
  EXPECT_EQ(hockey_lists.cardssize, 0);
}

}  // namespace
}  // namespace sample_test
