// Keeping an index current: inserts and removes in random order, unique
// indexes, the cursor across changes, and failed writes.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "ndx_test_util.h"
#include "platform/table/key_expr.h"

namespace {

using ndx_test::MemTable;

struct UpdateCase {
  char type;
  int width;
  int records;
  int distinct;  // key values to draw from: few give long runs of duplicates
};

class NdxUpdate : public ndx_test::ScratchDir {};

// The entries a non-unique index must hold for the set of indexed records.
std::vector<int32_t> sorted_recnos(const MemTable& t, const KeyExpression& expr,
                                   const std::set<int32_t>& in) {
  int k = expr.key_length();
  std::vector<std::pair<std::string, int32_t>> keyed;
  for (int32_t r : in) {
    std::string key(static_cast<size_t>(k), '\0');
    expr.evaluate(t.record(r), reinterpret_cast<uint8_t*>(key.data()));
    if (expr.type() == KeyType::Numeric) {
      double v;
      std::memcpy(&v, key.data(), 8);
      key = dbase_str(v + 1e6, 20, 4);  // sorts by value as text for the values used here
    }
    keyed.emplace_back(key, r);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int32_t> out;
  for (auto& e : keyed) out.push_back(e.second);
  return out;
}

TEST_F(NdxUpdate, RandomInsertsAndRemovesKeepTheTreeSound) {
  const UpdateCase cases[] = {
      {'C', 100, 3000, 40},  // M = 4: deep trees, many splits, merges and borrows
      {'C', 10, 4000, 300},
      {'C', 1, 2500, 3},  // nearly everything a duplicate
      {'N', 10, 4000, 500},
  };
  int serial = 0;
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.width));
    std::mt19937 rng(static_cast<unsigned>(42 + serial));
    MemTable table;
    table.add_field("F", c.type, c.width, c.type == 'N' ? 2 : 0);
    for (int i = 0; i < c.records; ++i) {
      int v = static_cast<int>(rng() % static_cast<unsigned>(c.distinct));
      if (c.type == 'N')
        table.add({dbase_str(v * 0.25 - 40, c.width, 2)});
      else
        table.add({std::string(1, static_cast<char>('A' + v % 26)) + std::to_string(v)});
    }
    std::string name = path("U" + std::to_string(serial++) + ".NDX"), error;
    auto ndx = NdxFile::create(name, "F", false, table.fields, 0, table.source(), &error);
    ASSERT_NE(ndx, nullptr) << error;

    std::vector<int32_t> order(static_cast<size_t>(c.records));
    for (int i = 0; i < c.records; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);
    std::set<int32_t> in;
    auto verify = [&](const char* stage) {
      ASSERT_EQ(ndx->check(), "") << stage << " with " << in.size() << " entries";
      ASSERT_EQ(ndx_test::walk_forward(*ndx), sorted_recnos(table, ndx->expression(), in)) << stage;
    };
    for (size_t i = 0; i < order.size(); ++i) {
      ASSERT_TRUE(ndx->insert(table.record(order[i]), order[i], &error)) << error;
      in.insert(order[i]);
      if (i % 250 == 249) verify("inserting");
    }
    verify("after inserts");
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i = 0; i < order.size(); ++i) {
      if (i % 10 == 9) continue;  // keep a tenth
      ASSERT_TRUE(ndx->remove(table.record(order[i]), order[i], &error)) << error;
      in.erase(order[i]);
      if (i % 250 == 249) verify("removing");
    }
    verify("after removes");
    // Removing an entry that is not there changes nothing.
    ASSERT_TRUE(ndx->remove(table.record(order[0]), order[0], &error));
    // Put half back: the thinned tree must take inserts again.
    for (size_t i = 0; i < order.size(); i += 2) {
      if (in.count(order[i])) continue;
      ASSERT_TRUE(ndx->insert(table.record(order[i]), order[i], &error)) << error;
      in.insert(order[i]);
    }
    verify("after reinserting");
    std::vector<int32_t> forward = ndx_test::walk_forward(*ndx);
    EXPECT_EQ(ndx_test::walk_backward(*ndx), std::vector<int32_t>(forward.rbegin(), forward.rend()));

    auto reopened = NdxFile::open(name, table.fields, &error);
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_EQ(ndx_test::walk_forward(*reopened), forward);  // everything reached the file
    if (ndx_test::have_index_dump()) {
      std::vector<int32_t> dumped;
      for (auto& e : ndx_test::index_dump(name)) dumped.push_back(e.second);
      EXPECT_EQ(dumped, forward);
    }
  }
}

TEST_F(NdxUpdate, EmptyingAnIndexLeavesAnEmptyRootThatTakesInsertsAgain) {
  MemTable table;
  table.add_field("F", 'C', 78);
  for (int i = 0; i < 60; ++i) table.add({std::to_string(i % 13)});
  std::string error;
  auto ndx = NdxFile::create(path("E.NDX"), "F", false, table.fields, table.count(), table.source(), &error);
  ASSERT_NE(ndx, nullptr) << error;
  for (int32_t r = table.count(); r >= 1; --r) ASSERT_TRUE(ndx->remove(table.record(r), r, &error)) << error;
  EXPECT_EQ(ndx->check(), "");
  EXPECT_EQ(ndx->first(), 0);
  EXPECT_EQ(ndx->last(), 0);
  ASSERT_TRUE(ndx->insert(table.record(5), 5, &error));
  ASSERT_TRUE(ndx->insert(table.record(5), 5, &error));  // a second insert of the same entry adds nothing
  EXPECT_EQ(ndx_test::walk_forward(*ndx), std::vector<int32_t>{5});
}

TEST_F(NdxUpdate, UniqueIndexKeepsOnlyTheFirstRecordOfAKey) {
  MemTable table;
  table.add_field("F", 'C', 4);
  // Keys by record: 1 B, 2 A, 3 B, 4 A, 5 C
  for (const char* v : {"B", "A", "B", "A", "C"}) table.add({v});
  std::string error;
  auto built = NdxFile::create(path("B.NDX"), "F", true, table.fields, table.count(), table.source(), &error);
  ASSERT_NE(built, nullptr) << error;
  EXPECT_EQ(ndx_test::walk_forward(*built), (std::vector<int32_t>{2, 1, 5}));
  EXPECT_TRUE(built->unique());

  const struct {
    std::vector<int32_t> inserts;
    std::vector<int32_t> removes;
    std::vector<int32_t> expected;
  } cases[] = {
      {{3, 1, 4, 2, 5}, {}, {4, 3, 5}},  // the first inserted record of a key stays
      {{1, 3}, {3}, {1}},                // removing a record that was left out is harmless
      {{1, 3}, {1}, {}},                 // the other record with the key stays out
      {{1, 3, 2}, {1}, {2}},
  };
  int serial = 0;
  for (const auto& c : cases) {
    auto ndx = NdxFile::create(path("U" + std::to_string(serial++) + ".NDX"), "F", true, table.fields, 0,
                               table.source(), &error);
    ASSERT_NE(ndx, nullptr) << error;
    for (int32_t r : c.inserts) ASSERT_TRUE(ndx->insert(table.record(r), r, &error)) << error;
    for (int32_t r : c.removes) ASSERT_TRUE(ndx->remove(table.record(r), r, &error)) << error;
    EXPECT_EQ(ndx_test::walk_forward(*ndx), c.expected);
    EXPECT_EQ(ndx->check(), "");
  }
}

class NdxCursor : public ndx_test::ScratchDir {
 protected:
  void SetUp() override {
    ndx_test::ScratchDir::SetUp();
    table_.add_field("F", 'C', 100);  // M = 4, so 40 records make three levels
    for (int i = 1; i <= 40; ++i) table_.add({std::to_string(1000 + i)});
    std::string error;
    ndx_ = NdxFile::create(path("C.NDX"), "F", false, table_.fields, table_.count(), table_.source(), &error);
    ASSERT_NE(ndx_, nullptr) << error;
  }
  MemTable table_;
  std::unique_ptr<NdxFile> ndx_;
};

TEST_F(NdxCursor, StepsStopAtBothEndsAndTurnBack) {
  EXPECT_EQ(ndx_->next(), 1);  // an unplaced cursor starts at the first entry
  EXPECT_EQ(ndx_->prev(), 0);
  EXPECT_EQ(ndx_->prev(), 0);  // stays before the first
  EXPECT_EQ(ndx_->next(), 1);
  EXPECT_EQ(ndx_->last(), 40);
  EXPECT_EQ(ndx_->next(), 0);
  EXPECT_EQ(ndx_->next(), 0);  // stays past the end
  EXPECT_EQ(ndx_->prev(), 40);
  EXPECT_EQ(ndx_->prev(), 39);
}

TEST_F(NdxCursor, SeekFindsAnEntryOrStopsAfterWhereItWouldBe) {
  EXPECT_TRUE(ndx_->seek_entry(table_.record(17), 17));
  EXPECT_EQ(ndx_->next(), 18);
  // Record 17's key with a later record number: not there, cursor on the next key.
  EXPECT_FALSE(ndx_->seek_entry(table_.record(17), 99));
  EXPECT_EQ(ndx_->prev(), 17);
  // Past the last key: nothing, and prev() gives the last entry.
  MemTable probe;
  probe.add_field("F", 'C', 100);
  probe.add({"9999"});
  EXPECT_FALSE(ndx_->seek_entry(probe.record(1), 1));
  EXPECT_EQ(ndx_->next(), 0);
  EXPECT_EQ(ndx_->prev(), 40);
}

TEST_F(NdxCursor, CursorStaysOnItsEntryWhileOthersChange) {
  std::string error;
  ASSERT_TRUE(ndx_->seek_entry(table_.record(20), 20));
  for (int32_t r = 1; r <= 40; r += 2) ASSERT_TRUE(ndx_->remove(table_.record(r), r, &error)) << error;
  EXPECT_EQ(ndx_->next(), 22);
  EXPECT_EQ(ndx_->prev(), 20);
  // Its own entry removed: the cursor moves on to the entry after it.
  ASSERT_TRUE(ndx_->remove(table_.record(20), 20, &error));
  EXPECT_EQ(ndx_->prev(), 18);
}

// Write calls fail with ENOSPC once `g_fail_writes` reaches zero.
int g_fail_writes = -1;
ssize_t failing_pwrite(int fd, const void* buf, size_t n, off_t off) {
  if (g_fail_writes >= 0 && g_fail_writes-- == 0) {
    errno = ENOSPC;
    return -1;
  }
  return system_file_ops().pwrite(fd, buf, n, off);
}

TEST_F(NdxCursor, FailedWritesAreReportedAndABuildNeverHalfReplacesTheFile) {
  FileOps ops = system_file_ops();
  ops.pwrite = failing_pwrite;
  set_file_ops(ops);
  std::string error;
  g_fail_writes = 0;
  EXPECT_FALSE(ndx_->insert(table_.record(3), 41, &error));
  EXPECT_NE(error.find("C.NDX"), std::string::npos) << error;

  std::vector<uint8_t> before = ndx_test::read_file(path("C.NDX"));
  g_fail_writes = 0;
  EXPECT_FALSE(ndx_->rebuild(table_.count(), table_.source(), &error));
  EXPECT_EQ(ndx_test::read_file(path("C.NDX")), before);
  EXPECT_FALSE(std::filesystem::exists(path("C.NDX.tmp")));
  g_fail_writes = -1;
  reset_file_ops();

  // A table record that cannot be read stops the build the same way.
  RecordSource short_table = [this](int32_t r) { return r < 30 ? table_.record(r) : nullptr; };
  EXPECT_FALSE(ndx_->rebuild(table_.count(), short_table, &error));
  EXPECT_NE(error.find("record 30"), std::string::npos) << error;
  EXPECT_EQ(ndx_test::read_file(path("C.NDX")), before);
}

}  // namespace
