// Tables ordered by their indexes, and indexes kept current by record writes and packs.
#include <cstdio>
#include <sstream>

#include "table_test_util.h"

namespace {

using table_test::TableTest;

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// Record numbers in the order the Perl reader walks the index file; empty when
// the tool is missing.
std::vector<int32_t> dumped_order(const std::string& ndx, bool* have_tool) {
  std::vector<int32_t> out;
  *have_tool = std::system("command -v index_dump >/dev/null 2>&1") == 0;
  if (!*have_tool) return out;
  FILE* p = ::popen(("index_dump " + ndx + " X").c_str(), "r");
  char line[512];
  while (p && fgets(line, sizeof line, p)) {
    std::string s(line);
    auto end = s.find_last_not_of(" \n");
    if (end == std::string::npos) continue;
    auto start = s.find_last_of(' ', end);
    out.push_back(std::stoi(s.substr(start == std::string::npos ? 0 : start + 1)));
  }
  if (p) ::pclose(p);
  return out;
}

std::vector<int32_t> walk_forward() {
  std::vector<int32_t> out;
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) out.push_back(tbl_recno());
  return out;
}

std::vector<int32_t> walk_backward() {
  std::vector<int32_t> out;
  for (int rc = tbl_bottom(); rc == kTblOk; rc = tbl_skip(-1)) out.insert(out.begin(), tbl_recno());
  return out;
}

using TableIndex = TableTest;

// Names in an order unlike their record order.
std::string make_players(TableTest& t, const std::string& dir) {
  (void)t;
  std::string p = dir + "/PLAYERS.DBF";
  EXPECT_EQ(tbl_create(p, {{"NAME", 'C', 10}, {"YEAR", 'N', 4}}), 0);
  EXPECT_GE(tbl_open(p), 0);
  const char* names[] = {"orr", "Howe", "gretzky", "Lemieux", "bure", "Jagr"};
  for (int i = 0; i < 6; ++i) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(0, names[i]), 0);
    EXPECT_EQ(fld_replace(1, 1990.0 - i), 0);
    EXPECT_EQ(tbl_write(0), 0);
  }
  return p;
}

TEST_F(TableIndex, IndexOrdersTopBottomAndSkip) {
  make_players(*this, dir_);
  std::string ndx = path("PLAYERS.NDX");
  ASSERT_GE(idx_create(ndx, "UPPER(NAME)", 0, 0), 0) << all_messages();
  // bure 5, gretzky 3, Howe 2, Jagr 6, Lemieux 4, orr 1
  const std::vector<int32_t> order = {5, 3, 2, 6, 4, 1};
  EXPECT_EQ(walk_forward(), order);
  EXPECT_EQ(walk_backward(), order);
  // Past the end the buffer is blank; one step back is the last in index order.
  ASSERT_EQ(tbl_bottom(), kTblOk);
  EXPECT_EQ(tbl_skip(1), kTblEof);
  EXPECT_EQ(trimmed(fld_str(0)), "");
  EXPECT_EQ(tbl_skip(-1), kTblOk);
  EXPECT_EQ(tbl_recno(), 1);
  // Before the first: on the first in index order.
  ASSERT_EQ(tbl_go(3), kTblOk);  // gretzky, second in the index
  EXPECT_EQ(tbl_skip(-4), kTblBof);
  EXPECT_EQ(tbl_recno(), 5);
  // A go by number, then a skip, continues in index order from that record.
  ASSERT_EQ(tbl_go(6), kTblOk);
  EXPECT_EQ(tbl_skip(1), kTblOk);
  EXPECT_EQ(tbl_recno(), 4);
  ASSERT_EQ(tbl_go(6), kTblOk);
  EXPECT_EQ(tbl_skip(-2), kTblOk);
  EXPECT_EQ(tbl_recno(), 3);
  ASSERT_EQ(tbl_go(0), kTblBof);
  EXPECT_EQ(tbl_skip(-1), kTblOk);
  EXPECT_EQ(tbl_recno(), 1);
  EXPECT_EQ(tbl_skip(2), kTblEof);
  EXPECT_EQ(tbl_skip(INT32_MIN), kTblBof);
  EXPECT_EQ(tbl_recno(), 5);
}

TEST_F(TableIndex, WritesAppendsAndPacksKeepOpenIndexesCurrent) {
  make_players(*this, dir_);
  std::string by_name = path("BYNAME.NDX"), by_year = path("BYYEAR.NDX");
  int year_ref = idx_create(by_year, "YEAR", 0, 0);
  ASSERT_GE(year_ref, 0) << all_messages();
  ASSERT_GE(idx_create(by_name, "UPPER(NAME)", 0, 0), 0) << all_messages();

  ASSERT_EQ(tbl_go(1), kTblOk);
  EXPECT_EQ(fld_replace(0, "Zamboni"), 0);  // orr moves to the end of the name order
  ASSERT_EQ(tbl_write(1), 0);
  ASSERT_EQ(tbl_go(2), kTblOk);
  EXPECT_EQ(fld_replace(1, 2001.0), 0);  // a key of the other index only
  ASSERT_EQ(tbl_write(2), 0);
  tbl_go(0);
  EXPECT_EQ(fld_replace(0, "Crosby"), 0);
  EXPECT_EQ(fld_replace(1, 2005.0), 0);
  ASSERT_EQ(tbl_write(0), 0);  // record 7
  // Unsynced cursor after the writes: the walk still follows the index.
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{5, 7, 3, 2, 6, 4, 1}));
  bool tool = false;
  EXPECT_EQ(dumped_order(by_name, &tool), (std::vector<int32_t>{5, 7, 3, 2, 6, 4, 1}));

  ASSERT_EQ(tbl_delete(3), 0);           // gretzky
  ASSERT_EQ(tbl_delete(6), 0);           // Jagr
  EXPECT_EQ(walk_forward().size(), 7u);  // marked records stay in the index until packed
  ASSERT_EQ(tbl_pack(), 0) << all_messages();
  // Renumbered: orr/Zamboni 1, Howe 2, Lemieux 3, bure 4, Crosby 5.
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{4, 5, 2, 3, 1}));
  if (tool) {
    EXPECT_EQ(dumped_order(by_name, &tool), (std::vector<int32_t>{4, 5, 2, 3, 1}));
    // YEAR: bure 1986, Lemieux 1987, Zamboni 1990, Howe 2001, Crosby 2005.
    EXPECT_EQ(dumped_order(by_year, &tool), (std::vector<int32_t>{4, 3, 1, 2, 5}));
  }
  // Closing the ordering index hands the order to the one opened before it.
  int name_ref = -1;
  tbl_close();
  ASSERT_GE(tbl_open(path("PLAYERS.DBF")), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{1, 2, 3, 4, 5}));  // no index: record order
  ASSERT_GE(year_ref = idx_open(by_year), 0);
  ASSERT_GE(name_ref = idx_open(by_name), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{4, 5, 2, 3, 1}));
  EXPECT_EQ(idx_close(name_ref), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{4, 3, 1, 2, 5}));
  EXPECT_LT(idx_close(name_ref), 0);
  EXPECT_EQ(idx_close(year_ref), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  if (!tool) GTEST_SKIP() << "index_dump is not installed; walked the indexes only through this library";
}

TEST_F(TableIndex, RemoveRangeRebuildsIndexesAndEmptyTablesHaveEmptyIndexes) {
  make_players(*this, dir_);
  ASSERT_GE(idx_create(path("N.NDX"), "NAME", 0, 0), 0);
  ASSERT_EQ(tbl_remove_range(2, 5), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{2, 1}));  // Jagr, orr
  ASSERT_EQ(tbl_remove_range(1, 99), 0);
  EXPECT_EQ(tbl_reccount(), 0);
  EXPECT_EQ(tbl_top(), kTblEof);
  EXPECT_EQ(tbl_skip(-1), kTblEof);
  tbl_go(0);
  EXPECT_EQ(fld_replace(0, "only"), 0);
  ASSERT_EQ(tbl_write(0), 0);
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{1}));
}

TEST_F(TableIndex, CreateAndOpenFailuresAreReported) {
  make_players(*this, dir_);
  std::string ndx = path("P.NDX");
  ASSERT_GE(idx_create(ndx, "NAME", 0, 0), 0);
  messages_.clear();
  EXPECT_LT(idx_create(ndx, "YEAR", 0, 1), 0);  // safety on: an existing file is kept
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_LT(idx_create(path("Q.NDX"), "NOSUCHFIELD", 0, 0), 0);
  EXPECT_LT(idx_open(path("MISSING.NDX")), 0);
  EXPECT_EQ(messages_.size(), 3u) << all_messages();
  // The failed calls changed nothing: the first index still orders the table by NAME as stored.
  EXPECT_EQ(walk_forward(), (std::vector<int32_t>{2, 6, 4, 5, 3, 1}));
}

// An entry naming a record the table does not hold would end every walk
// early (a short list without a word): the index is refused as damaged, with
// the entry named, and the table stays usable in record order.
TEST_F(TableIndex, AnEntryPastTheTablesEndIsRefusedAsDamage) {
  const std::string table = make_players(*this, dir_);
  const std::string ndx = path("P.NDX");
  ASSERT_GE(idx_create(ndx, "NAME", 0, 0), 0);
  tbl_close();
  const std::vector<uint8_t> sound = table_test::read_bytes(ndx);
  // Six keys fit one leaf, the root (page 1); entry i's record number lies at
  // 512 + 8 + i * 20 (NAME is 10 bytes, entries 20).
  const struct {
    const char* what;
    size_t entry;
    uint32_t recno;
    const char* named;
  } cases[] = {
      {"the first entry far past the end", 0, 60000,
       "an entry names record 60000, past the table's 6 records"},
      {"the last entry one past the end", 5, 7, "an entry names record 7, past the table's 6 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = sound;
    const size_t at = 512 + 8 + c.entry * 20;
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.recno >> (8 * i));
    table_test::write_bytes(ndx, bytes);
    ASSERT_GE(tbl_open(table), 0);
    messages_.clear();
    EXPECT_LT(idx_open(ndx), 0);
    ASSERT_EQ(messages_.size(), 1u) << all_messages();
    EXPECT_NE(messages_[0].find(ndx + ": the index is damaged"), std::string::npos) << messages_[0];
    EXPECT_NE(messages_[0].find(c.named), std::string::npos) << messages_[0];
    EXPECT_EQ(walk_forward(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    tbl_close();
  }
  // A table that lost records behind the index's back: the entries of the
  // records gone are past its end now.
  table_test::write_bytes(ndx, sound);
  ASSERT_GE(tbl_open(table), 0);
  ASSERT_EQ(tbl_remove_range(5, 6), 0);
  messages_.clear();
  EXPECT_LT(idx_open(ndx), 0);
  EXPECT_NE(all_messages().find("past the table's 4 records"), std::string::npos) << all_messages();
}

TEST_F(TableIndex, WalksDbaseMadeIndexesAsThePerlReaderDoes) {
  const std::string dir = std::string(TH_FIXTURES) + "/dbase/";
  if (!std::filesystem::exists(dir + "ndx-num.ndx")) GTEST_SKIP() << "no dBASE fixtures at " << dir;
  for (const char* base : {"ndx-char", "ndx-num", "ndx-date"}) {
    SCOPED_TRACE(base);
    bool tool = false;
    std::vector<int32_t> theirs = dumped_order(dir + base + ".ndx", &tool);
    if (!tool) GTEST_SKIP() << "index_dump is not installed";
    ASSERT_GE(tbl_open(dir + base + ".dbf"), 0) << all_messages();
    ASSERT_GE(idx_open(dir + base + ".ndx"), 0) << all_messages();
    EXPECT_EQ(walk_forward(), theirs);
    EXPECT_EQ(walk_backward(), theirs);
    tbl_close();
  }
}

}  // namespace
