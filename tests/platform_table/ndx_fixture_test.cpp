// Indexes written by dBASE itself: our walk, our key evaluation and our
// updates against what the Perl reader sees in the same files.
#include <gtest/gtest.h>

#include <filesystem>

#include "ndx_test_util.h"

namespace {

struct FixtureCase {
  const char* name;
  size_t entries;
};

class NdxFixtures : public ndx_test::ScratchDir {};

TEST_F(NdxFixtures, DbaseMadeIndexesWalkAsThePerlReaderSeesThem) {
  const std::string folder = std::string(TH_FIXTURES) + "/dbase/";
  if (!std::filesystem::exists(folder + "ndx-char.ndx")) GTEST_SKIP() << "no dBASE fixtures in " << folder;
  if (!ndx_test::have_index_dump()) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
  const FixtureCase cases[] = {{"ndx-char", 28}, {"ndx-num", 594}, {"ndx-date", 297}};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ndx_test::MemTable table = ndx_test::load_dbf(folder + c.name + ".dbf");
    ASSERT_FALSE(table.fields.empty());
    // Work on a copy: the shared files stay untouched even for a writer.
    std::string name = path(std::string(c.name) + ".ndx");
    std::filesystem::copy_file(folder + c.name + ".ndx", name);
    std::filesystem::permissions(name,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::vector<int32_t> oracle;
    for (auto& e : ndx_test::index_dump(folder + c.name + ".ndx")) oracle.push_back(e.second);
    ASSERT_EQ(oracle.size(), c.entries);

    std::string error;
    auto ndx = NdxFile::open(name, table.fields, &error);
    ASSERT_NE(ndx, nullptr) << error;
    EXPECT_EQ(ndx_test::walk_forward(*ndx), oracle);
    EXPECT_EQ(ndx_test::walk_backward(*ndx), std::vector<int32_t>(oracle.rbegin(), oracle.rend()));
    EXPECT_EQ(ndx->check(), "");

    // Our keys for dBASE's records are the keys dBASE stored (text, number, Julian day).
    for (int32_t r = 1; r <= table.count(); ++r)
      EXPECT_TRUE(ndx->seek_entry(table.record(r), r)) << "record " << r;

    // Change the dBASE-made tree: drop every third record, put some back.
    for (int32_t r = 1; r <= table.count(); r += 3)
      ASSERT_TRUE(ndx->remove(table.record(r), r, &error)) << error;
    for (int32_t r = 1; r <= table.count(); r += 6)
      ASSERT_TRUE(ndx->insert(table.record(r), r, &error)) << error;
    EXPECT_EQ(ndx->check(), "");
    std::vector<int32_t> ours = ndx_test::walk_forward(*ndx), dumped;
    for (auto& e : ndx_test::index_dump(name)) dumped.push_back(e.second);
    EXPECT_EQ(dumped, ours);
    std::vector<int32_t> kept;
    for (int32_t r : oracle)
      if ((r - 1) % 3 != 0 || (r - 1) % 6 == 0) kept.push_back(r);
    EXPECT_EQ(ours, kept);
  }
}

}  // namespace
