// The complete-sets rebuild and the upkeep of a quantity table just opened.
#include "cards/quantity_upkeep.h"

#include <filesystem>

#include "card_files_fixture.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/progress.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

class RebuildTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    wn_startup();
    set_colours(5, 3);
    settings.DATADIR = "C";
    settings.CARDCSIZE = 6;
    open_progress_window();
  }
  void TearDown() override {
    close_progress_window();
    ProgramDirTest::TearDown();
  }
  std::string progress_line() { return session_->text(15, 23 + 2, 32); }
  ScriptedSession session_;
};

// Old sets numbered 1..4 in record order; the new table lists them as
// 3, 1, 4, 2 and adds set 5.
TEST_F(RebuildTest, CountsFollowTheirSetByPlayerNumber) {
  write_values("HKVALC.OLD", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
  write_quantities("HKCARDC.OLD", {{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 4}});
  write_values("HKVALC.DBF", {{3, 0}, {1, 0}, {4, 0}, {2, 0}, {5, 0}}, true);
  // The new file's record of old set 3 (owned nothing) keeps what it shipped with.
  write_quantities("HKCARDC.DBF", {{9, 9, 0, 0, 0}, {}, {}, {}, {}, {}});

  EXPECT_EQ(rebuild_complete_sets(), 0);
  EXPECT_EQ(
      read_quantities("HKCARDC.DBF"),
      (std::vector<Counts5>{{9, 9, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 4}, {0, 2, 0, 0, 0}, {}, {}}));
  EXPECT_FALSE(fs::exists("HKVALC.OLD"));
  EXPECT_FALSE(fs::exists("HKCARDC.OLD"));
  EXPECT_EQ(tbl_selected(), -1);
}

// An old table not numbered 1, 2, ... in record order is matched through OLDPLAYER.
TEST_F(RebuildTest, RenumberedSetsAreFoundThroughOldPlayer) {
  write_values("HKVALC.OLD", {{7, 0}, {8, 0}, {9, 0}}, true);
  write_quantities("HKCARDC.OLD", {{1, 1, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 5, 0}});
  // PLAYER numbers that equal old numbers must not be used.
  write_values("HKVALC.DBF", {{9, 0, 9}, {1, 0, 8}, {7, 0, 0}, {2, 0, 7}}, true);
  write_quantities("HKCARDC.DBF", {{}, {}, {}, {}});

  EXPECT_EQ(rebuild_complete_sets(), 0);
  std::vector<Counts5> q = read_quantities("HKCARDC.DBF");
  ASSERT_GE(q.size(), 4u);
  EXPECT_EQ(q[0], (Counts5{0, 0, 0, 5, 0}));
  EXPECT_EQ(q[1], (Counts5{0, 0, 3, 0, 0}));
  EXPECT_EQ(q[2], (Counts5{}));
  EXPECT_EQ(q[3], (Counts5{1, 1, 0, 0, 0}));
}

TEST_F(RebuildTest, OwnedSetsMissingFromTheNewNumberingAreCountedAndDropped) {
  write_values("HKVALC.OLD", {{1, 0}, {2, 0}, {3, 0}}, true);
  // Record 4 has no set number at all in the old value table.
  write_quantities("HKCARDC.OLD", {{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 4, 0}});
  write_values("HKVALC.DBF", {{2, 0}, {5, 0}}, true);
  write_quantities("HKCARDC.DBF", {{}, {}});

  EXPECT_EQ(rebuild_complete_sets(), 3);
  EXPECT_EQ(progress_line().substr(0, 28), " 3 old sets not in new file ");
  EXPECT_EQ(read_quantities("HKCARDC.DBF"), (std::vector<Counts5>{{0, 2, 0, 0, 0}, {}}));
  EXPECT_FALSE(fs::exists("HKCARDC.OLD"));
}

TEST_F(RebuildTest, NothingHappensUnlessBothOldFilesAreThere) {
  write_values("HKVALC.DBF", {{1, 0}}, true);
  write_quantities("HKCARDC.DBF", {{}});
  write_quantities("HKCARDC.OLD", {{5, 0, 0, 0, 0}});
  EXPECT_EQ(rebuild_complete_sets(), 0);
  EXPECT_TRUE(fs::exists("HKCARDC.OLD"));
  EXPECT_EQ(read_quantities("HKCARDC.DBF"), (std::vector<Counts5>{{}}));
}

// The quantity tables live on the data drive; the value tables in the program directory.
TEST_F(RebuildTest, QuantityTablesOnTheDataDrive) {
  fs::create_directories("dosdevices/d:");
  settings.DATADIR = "D";
  write_values("HKVALC.OLD", {{1, 0}, {2, 0}}, true);
  write_values("HKVALC.DBF", {{2, 0}, {1, 0}}, true);
  write_quantities("D:HKCARDC.OLD", {{0, 0, 0, 0, 1}, {}});
  write_quantities("D:HKCARDC.DBF", {{}, {}});
  write_quantities("HKCARDC.DBF", {{}, {}});  // the program directory's copy is not the one
  EXPECT_EQ(rebuild_complete_sets(), 0);
  EXPECT_EQ(read_quantities("D:HKCARDC.DBF"), (std::vector<Counts5>{{}, {0, 0, 0, 0, 1}}));
  EXPECT_EQ(read_quantities("HKCARDC.DBF"), (std::vector<Counts5>{{}, {}}));
  EXPECT_FALSE(fs::exists("dosdevices/d:/HKCARDC.OLD"));
  EXPECT_FALSE(fs::exists("HKVALC.OLD"));
}

// A new quantity table shorter than the value table still receives the counts
// at the set's own record.
TEST_F(RebuildTest, ShortNewQuantityTableIsExtendedToTheSetsRecord) {
  write_values("HKVALC.OLD", {{1, 0}}, true);
  write_quantities("HKCARDC.OLD", {{2, 0, 0, 0, 0}});
  write_values("HKVALC.DBF", {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, true);
  write_quantities("HKCARDC.DBF", {{}});
  EXPECT_EQ(rebuild_complete_sets(), 0);
  EXPECT_EQ(read_quantities("HKCARDC.DBF"), (std::vector<Counts5>{{}, {}, {}, {2, 0, 0, 0, 0}}));
}

// ---- fix_quantity_file ------------------------------------------------------

class FixQuantityTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    settings.DATADIR = "C";
    settings.work.VALFILE[0] = "1";
    settings.CARDSSIZE = 12;
    settings.CARDCSIZE = 4;
  }
  // Opens a quantity table as its users do, then fixes it as the regular
  // sets' table or the complete sets'.
  void open_and_fix(const std::string& name, const Edition& ed = current_edition(),
                    bool complete_sets = false) {
    quantity_slots.table = tbl_open(name);
    ASSERT_GE(quantity_slots.table, 0);
    for (int k = 0; k < 5; ++k) quantity_slots.field[k] = fld_ref(kConditionFields[k]);
    fix_quantity_file(complete_sets, ed);
    EXPECT_EQ(tbl_selected(), quantity_slots.table);
    EXPECT_EQ(tbl_recno(), tbl_reccount());  // on the last record
    tbl_close();
  }
  ScriptedSession session_;
};

// The length follows the table opened, whichever set is the work file (the
// player reports open the regular sets' table with any work file).
TEST_F(FixQuantityTest, PadsToTheRequiredLength) {
  const struct {
    bool complete_sets;
    int records, expected;
  } cases[] = {
      {false, 5, 12}, {false, 12, 12}, {false, 15, 15},  // long enough: left alone
      {true, 2, 4},   {true, 4, 4},    {true, 9, 9},
  };
  for (const auto& c : cases) {
    for (const char* work_file : {"1", "C"}) {
      settings.work.VALFILE[0] = work_file;
      std::vector<Counts5> rows(static_cast<std::size_t>(c.records), Counts5{1, 0, 0, 0, 0});
      write_quantities("HKCARDS.DBF", rows);
      open_and_fix("HKCARDS.DBF", current_edition(), c.complete_sets);
      std::vector<Counts5> got = read_quantities("HKCARDS.DBF");
      ASSERT_EQ(static_cast<int>(got.size()), c.expected)
          << c.complete_sets << " " << c.records << " " << work_file;
      for (int r = 0; r < c.expected; ++r)
        EXPECT_EQ(got[static_cast<std::size_t>(r)][0], r < c.records ? 1 : 0)
            << c.records << " record " << r + 1;
    }
  }
}

// ---- the football edition's layout change ------------------------------------

// Record r of the old table holds the digits of r as its counts, so that
// every record can be told apart and followed.
Counts5 tag(int r) { return {r % 10, r / 10 % 10, r / 100 % 10, r / 1000 % 10, r / 10000 % 10}; }

void write_tagged(const std::string& name, int records) {
  std::vector<Counts5> rows;
  for (int r = 1; r <= records; ++r) rows.push_back(tag(r));
  write_quantities(name, rows);
}

TEST_F(FixQuantityTest, FootballTablesOfTheOldLengthGetTheirBlankRunsInserted) {
  const Edition& football = *find_edition(2);
  const int old_last = 21700;
  settings.CARDSSIZE = 25200;  // the football edition's tables outgrow the old lengths
  write_tagged("HKCARDS.DBF", old_last);
  open_and_fix("HKCARDS.DBF", football);
  std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
  ASSERT_EQ(q.size(), 25200u);
  // New record n (1-based) and the old record it must hold (0: blank).
  auto expected_old = [&](int n) {
    if (n <= 18495) return n;
    if (n <= 18506) return 0;
    if (n <= 21655) return n - 11;
    if (n <= 21693) return 0;
    if (n <= old_last + 49) return n - 49;
    return 0;  // padding
  };
  int wrong = 0;
  for (int n = 1; n <= 25200; ++n) {
    int o = expected_old(n);
    Counts5 want = o ? tag(o) : Counts5{};
    if (q[static_cast<std::size_t>(n - 1)] != want && ++wrong <= 5) ADD_FAILURE() << "record " << n;
  }
  EXPECT_EQ(wrong, 0);
  // Once changed, the table is too long for the change to run again.
  open_and_fix("HKCARDS.DBF", football);
  EXPECT_EQ(read_quantities("HKCARDS.DBF"), q);
}

TEST_F(FixQuantityTest, ShortOldFootballTableLeavesTheRestBlank) {
  const Edition& football = *find_edition(2);
  settings.CARDSSIZE = 21700;
  write_tagged("HKCARDS.DBF", 20000);
  open_and_fix("HKCARDS.DBF", football);
  std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
  ASSERT_EQ(q.size(), 21700u);
  EXPECT_EQ(q[18494], tag(18495));
  EXPECT_EQ(q[18495], Counts5{});
  EXPECT_EQ(q[18506], tag(18496));
  EXPECT_EQ(q[20010], tag(20000));
  for (int n = 20012; n <= 21700; ++n) EXPECT_EQ(q[static_cast<std::size_t>(n - 1)], Counts5{}) << n;
}

// Outside the football edition, for the complete sets' table, and outside
// the old lengths the table is only padded, whatever the current work file.
TEST_F(FixQuantityTest, LayoutChangeRunsOnlyForOldFootballTables) {
  const struct {
    int edition;
    bool complete_sets;
    int records;
  } cases[] = {{3, false, 21700}, {1, false, 21700}, {2, true, 21700}, {2, false, 18495}, {2, false, 25135}};
  for (const auto& c : cases) {
    for (const char* work_file : {"1", "C"}) {
      settings.work.VALFILE[0] = work_file;
      settings.CARDSSIZE = c.records + 2;
      settings.CARDCSIZE = static_cast<int16_t>(c.records + 2 > 32767 ? 32767 : c.records + 2);
      write_tagged("HKCARDS.DBF", c.records);
      open_and_fix("HKCARDS.DBF", *find_edition(c.edition), c.complete_sets);
      std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
      ASSERT_EQ(static_cast<int>(q.size()), c.records + 2)
          << c.edition << c.complete_sets << c.records << work_file;
      if (c.records >= 18496) {
        EXPECT_EQ(q[18495], tag(18496)) << c.edition << c.complete_sets << c.records << work_file;
      }
      EXPECT_EQ(q[static_cast<std::size_t>(c.records - 1)], tag(c.records));
      EXPECT_EQ(q[static_cast<std::size_t>(c.records)], Counts5{});
    }
  }
}

// The regular sets' table of the old length changes while the work file is
// the complete-sets entry: the player reports open it so.
TEST_F(FixQuantityTest, FootballLayoutChangesWhateverTheWorkFile) {
  const Edition& football = *find_edition(2);
  settings.work.VALFILE[0] = "C";
  settings.CARDSSIZE = 25200;
  write_tagged("HKCARDS.DBF", 21700);
  open_and_fix("HKCARDS.DBF", football, false);
  std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
  ASSERT_EQ(q.size(), 25200u);
  EXPECT_EQ(q[18495], Counts5{});
  EXPECT_EQ(q[18506], tag(18496));
  EXPECT_EQ(q[21693], tag(21645));
}

}  // namespace
