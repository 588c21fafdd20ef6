// The dense collection (`--demo dense`): a third of every set's cards held,
// written by the program from the cards set by set without holding the large
// tables, and the same tables the in-memory layout gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tests/sample/sample_fixture.h"
#include "tools/sample/football_layout.h"

using namespace sample_test;

namespace {

std::string content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run_generator(const std::string& dir, const std::string& args) {
  const std::string cmd = generator() + " '" + dir + "' --force " + args + " >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Counts of every record of a quantity table, blanks as 0.
std::vector<SampleCounts> quantities_in(const std::string& path) {
  std::vector<SampleCounts> out;
  EXPECT_GE(tbl_open(path), 0) << path;
  int f[5];
  for (int k = 0; k < 5; ++k) f[k] = fld_ref(quantity_file_fields()[static_cast<size_t>(k)].name);
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    SampleCounts q{};
    for (size_t k = 0; k < 5; ++k) q[k] = static_cast<int>(fld_double(f[k]));
    out.push_back(q);
  }
  tbl_close();
  return out;
}

std::vector<std::pair<int32_t, int64_t>> values_in(const std::string& path) {
  std::vector<std::pair<int32_t, int64_t>> out;
  EXPECT_GE(tbl_open(path), 0) << path;
  const int player = fld_ref("PLAYER"), base = fld_ref("BASE");
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1))
    out.emplace_back(static_cast<int32_t>(fld_double(player)), static_cast<int64_t>(fld_double(base)));
  tbl_close();
  return out;
}

// The edition laid out in memory from its sport's own lists, as the program
// reads them (hockey's where a sport has none).
SampleEdition build_from_own_lists(const SampleOptions& opt, const Edition& ed) {
  std::string folder = std::string(TH_SOURCE_DIR) + "/data/" + ed.sport;
  if (!fs::is_directory(folder)) folder = hockey_data();
  SampleSources src;
  std::string error;
  EXPECT_TRUE(load_sample_sources(folder, &src, &error)) << error;
  SampleEdition e;
  EXPECT_TRUE(build_sample(src, ed, opt, &e, &error)) << error;
  return e;
}

}  // namespace

// Hockey scaled (one value table, set after set), baseball (three value
// tables, sets running from one into the next) and football (the old layout
// that leaves the gained runs out of the quantity table).
TEST(DenseCollection, ProgramWritesTheLaidOutTablesAndEverySetHoldsCopies) {
  struct Case {
    int edition;
    int scale;
  };
  for (const Case c : {Case{3, 2}, Case{1, 1}, Case{2, 1}}) {
    SCOPED_TRACE("edition " + std::to_string(c.edition) + " scale " + std::to_string(c.scale));
    const Edition& ed = *find_edition(c.edition);
    TempDir dir;
    run_generator(dir.path(), "--scale " + std::to_string(c.scale) + " --demo dense --edition " +
                                  std::to_string(c.edition));
    CheckResult r = check_edition(dir.path(), ed, {});
    EXPECT_TRUE(r.ok()) << problems_of(r);

    SampleEdition e = build_from_own_lists({c.scale, true, true}, ed);
    std::vector<SampleCounts> expected =
        e.old_football_layout ? to_old_football_layout(e.quantities) : e.quantities;
    EXPECT_EQ(quantities_in(dir / quantity_name(false, ed)), expected);
    for (size_t t = 0; t < e.values.size(); ++t) {
      std::vector<std::pair<int32_t, int64_t>> laid_out;
      for (const SampleValue& v : e.values[t]) laid_out.emplace_back(v.player, v.base);
      EXPECT_EQ(values_in(dir / value_file_name(static_cast<char>('1' + t), ed)), laid_out)
          << "table " << t + 1;
    }

    // Every regular set holds about a third of its cards, and its stored
    // totals say so.
    const std::string tot = dir / catalog_name(ed);
    int64_t held_cards = 0, all_cards = 0;
    for (size_t rec = 0; rec < e.catalog.size(); ++rec) {
      const SampleSet& set = e.catalog[rec];
      if (set.seg[0].letter == 'C') continue;
      all_cards += set.cards();
      int64_t held = 0;
      for (const SampleSegment& g : set.seg) {
        for (int32_t i = 0; i < g.count; ++i) {
          const SampleCounts& q = e.quantities[static_cast<size_t>(g.beg_card + i - 1)];
          held += (q[0] + q[1] + q[2] + q[3] + q[4]) > 0 ? 1 : 0;
        }
      }
      held_cards += held;
      if (!e.old_football_layout) {
        EXPECT_GT(held, 0) << set.name;
      }
      EXPECT_EQ(get_field(tot, static_cast<int32_t>(rec) + 1, "TOTALCARDS"), std::to_string(set.total_cards))
          << set.name;
    }
    EXPECT_NEAR(static_cast<double>(held_cards) / static_cast<double>(all_cards), 1.0 / 3, 0.02);
  }
}

// Seeded: the same arguments give the same bytes, and the dense collection
// is not the demo one.
TEST(DenseCollection, SameArgumentsGiveIdenticalTables) {
  TempDir a, b, demo;
  run_generator(a.path(), "--scale 2 --demo dense");
  run_generator(b.path(), "--scale 2 --demo dense");
  run_generator(demo.path(), "--scale 2 --demo");
  for (const char* t : {"HKCARDS.DBF", "HKVAL1.DBF", "TALHNDH.TOT", "HKCARDC.DBF", "HPERSON.DBF"})
    EXPECT_EQ(content(a / t), content(b / t)) << t;
  EXPECT_NE(content(a / "HKCARDS.DBF"), content(demo / "HKCARDS.DBF"));
  // What the demo collection holds besides its sets is the dense one's too.
  EXPECT_EQ(content(a / "HKCARDC.DBF"), content(demo / "HKCARDC.DBF"));
  EXPECT_EQ(content(a / "HPERSON.DBF"), content(demo / "HPERSON.DBF"));
}
