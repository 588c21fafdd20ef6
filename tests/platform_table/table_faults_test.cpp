// Failing file calls and killed processes: the table is never left half written.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <random>

#include "table_test_util.h"

namespace {

using table_test::read_bytes;
using table_test::TableTest;
using table_test::write_bytes;

// Fails (or kills the process at) the n-th counted call: open, pread, pwrite, fsync, rename.
struct Injector {
  static inline int calls = 0;
  static inline int fail_at = 0;
  static inline int err = EIO;
  static inline bool kill = false;
  static bool hit() {
    if (++calls != fail_at) return false;
    if (kill) ::raise(SIGKILL);
    errno = err;
    return true;
  }
  static void install(int at, int error, bool kill_instead = false) {
    calls = 0;
    fail_at = at;
    err = error;
    kill = kill_instead;
    FileOps ops = system_file_ops();
    ops.open = [](const char* p, int f, mode_t m) { return hit() ? -1 : ::open(p, f, m); };
    ops.pread = [](int fd, void* b, size_t n, off_t o) -> ssize_t {
      return hit() ? -1 : ::pread(fd, b, n, o);
    };
    ops.pwrite = [](int fd, const void* b, size_t n, off_t o) -> ssize_t {
      return hit() ? -1 : ::pwrite(fd, b, n, o);
    };
    ops.fsync = [](int fd) { return hit() ? -1 : ::fsync(fd); };
    ops.rename = [](const char* a, const char* b) { return hit() ? -1 : ::rename(a, b); };
    set_file_ops(ops);
  }
};

// A table of `n` records written straight to disk (fast enough for large
// tables); every third record is marked deleted.
std::vector<uint8_t> big_table_bytes(const std::string& scratch, int32_t n) {
  EXPECT_EQ(tbl_create(scratch, {{"NAME", 'C', 15}, {"NUM", 'N', 8}}), 0);
  auto b = read_bytes(scratch);
  b.pop_back();  // the end marker goes after the records
  char rec[48];
  for (int32_t i = 1; i <= n; ++i) {
    std::snprintf(rec, sizeof rec, "%crecord %-8d%8d", i % 3 == 0 ? '*' : ' ', i, i);
    b.insert(b.end(), rec, rec + 24);
  }
  b.push_back(0x1A);
  for (size_t k = 0; k < 4; ++k) b[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k));
  return b;
}

using TableFaults = TableTest;

TEST_F(TableFaults, EveryFailingCallDuringPackLeavesOldOrNewTableAndIsReported) {
  const std::string p = path("PACK.DBF");
  // Enough records for several read-ahead blocks and write batches.
  const auto original = big_table_bytes(path("SCRATCH.DBF"), 30000);
  write_bytes(p, original);
  ASSERT_GE(tbl_open(p), 0);
  ASSERT_EQ(tbl_pack(), 0);
  tbl_close();
  const auto packed = read_bytes(p);
  ASSERT_EQ(packed.size(), original.size() - 10000 * 24);

  int failures = 0;
  for (int at = 1;; ++at) {
    write_bytes(p, original);
    ASSERT_GE(tbl_open(p), 0);
    messages_.clear();
    Injector::install(at, at % 2 ? EIO : ENOSPC);
    int rc = tbl_pack();
    bool fired = Injector::calls >= at;
    reset_file_ops();
    if (!fired) {
      EXPECT_EQ(rc, 0);
      break;
    }
    ++failures;
    SCOPED_TRACE("failing call " + std::to_string(at));
    EXPECT_FALSE(messages_.empty());
    auto now = read_bytes(p);
    bool is_old = now == original, is_new = now == packed;
    // Success is told only once the new table is in place and synced (a read
    // failing afterwards, while positioning on its first record, is reported alone).
    if (rc == 0) {
      EXPECT_TRUE(is_new) << all_messages();
    }
    EXPECT_TRUE(is_old || is_new);
    EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
    // The open table agrees with whichever file is in place and goes on working.
    EXPECT_EQ(tbl_reccount(), is_new ? 20000 : 30000);
    EXPECT_EQ(tbl_go(3), kTblOk);
    EXPECT_EQ(fld_double(1), is_new ? 4.0 : 3.0);
    tbl_close();
  }
  EXPECT_GT(failures, 5);
}

TEST_F(TableFaults, FailedRecordWritesReturnNonZero) {
  std::string p = make_cards("W.DBF", 3);
  const auto before = read_bytes(p);
  ASSERT_GE(tbl_open(p), 0);
  struct Step {
    const char* what;
    std::function<int()> op;
    int first_fail;  // which counted call fails
  };
  const Step steps[] = {
      {"rewrite", [] { return tbl_write(2); }, 1},
      {"append: the record", [] { return tbl_write(0); }, 1},
      {"append: the count", [] { return tbl_write(0); }, 2},
      {"delete", [] { return tbl_delete(1); }, 1},
      {"recall", [] { return tbl_recall(1); }, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    tbl_go(2);
    messages_.clear();
    Injector::install(0, EIO);
    FileOps ops = file_ops();
    static int pwrites;
    static int fail_pwrite;
    pwrites = 0;
    fail_pwrite = s.first_fail;
    ops.pwrite = [](int fd, const void* b, size_t n, off_t o) -> ssize_t {
      if (++pwrites == fail_pwrite) {
        errno = EIO;
        return -1;
      }
      return ::pwrite(fd, b, n, o);
    };
    set_file_ops(ops);
    EXPECT_NE(s.op(), 0);
    reset_file_ops();
    EXPECT_EQ(messages_.size(), 1u) << all_messages();
  }
  // Only the appended record whose count update failed reached the file; the
  // next open finds it after the last counted record, as an append cut short by a crash.
  tbl_close();
  messages_.clear();
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_EQ(tbl_reccount(), 4);
  EXPECT_EQ(messages_.size(), 1u);
  auto now = read_bytes(p);
  EXPECT_TRUE(std::equal(before.begin() + 8, before.end() - 1, now.begin() + 8));
}

// Packs a large table in a child that dies at a chosen call or moment; the
// folder then holds either the old or the new table, complete.
TEST_F(TableFaults, KilledPackLeavesOldOrNewTable) {
  const std::string p = path("CRASH.DBF");
  const auto original = big_table_bytes(path("SCRATCH.DBF"), 200000);
  write_bytes(p, original);
  ASSERT_GE(tbl_open(p), 0);
  ASSERT_EQ(tbl_pack(), 0);
  tbl_close();
  const auto packed = read_bytes(p);

  // Kill points: counted calls (first read, a middle write, the sync, the
  // rename, the folder sync), then random moments.
  std::mt19937 rng(20240611);
  std::vector<std::pair<int, int>> plans;  // (call to die at, or 0; microseconds to wait, or 0)
  for (int at : {1, 2, 40, 80, 0}) plans.push_back({at, 0});
  for (int i = 0; i < 6; ++i) plans.push_back({0, static_cast<int>(rng() % 150000)});
  int saw_old = 0, saw_new = 0;
  for (auto [at, delay] : plans) {
    write_bytes(p, original);
    std::filesystem::remove(p + ".$$$");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (tbl_open(p) < 0) _exit(2);
      if (at > 0) Injector::install(at, EIO, true);
      _exit(tbl_pack() == 0 ? 0 : 1);
    }
    if (delay > 0) {
      usleep(static_cast<useconds_t>(delay));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    auto now = read_bytes(p);
    SCOPED_TRACE("kill at call " + std::to_string(at) + " / after " + std::to_string(delay) + " us");
    bool is_old = now == original, is_new = now == packed;
    EXPECT_TRUE(is_old || is_new);
    saw_old += is_old;
    saw_new += is_new;
    messages_.clear();
    ASSERT_GE(tbl_open(p), 0);
    EXPECT_EQ(tbl_reccount(), is_new ? 133334 : 200000);
    EXPECT_TRUE(messages_.empty()) << all_messages();
    tbl_close();
  }
  EXPECT_GT(saw_old, 0);
  EXPECT_GT(saw_new, 0);
}

}  // namespace
