// Every write path of the program with a file fault injected at each of its
// calls in turn: the user is told (the critical-error text, a DOS error or the
// printer error in the error box), a key retries, and once the fault has
// cleared the directory holds exactly what a run without faults leaves.
#include <cstdio>
#include <cstdlib>

#include "program_run.h"

namespace {

struct WritePath {
  const char* name;
  const char* script;  // from the main menu, bar on its first entry
};

// Keys that end each write path; the runs end where the keys run out or at
// the control program.
const WritePath kPaths[] = {
    {"configuration save", "Up Up Enter Enter Up Up Enter Up Enter"},
    {"full-screen save", "Enter Down Enter Down Enter g Down v Down M Esc"},
    {"quick entry", "Down Down Enter 5 Enter g Enter 7 Enter m Enter Esc"},
    {"update of all data files", "Up Up Up Enter"},
};

struct FaultCase {
  FaultKind kind;
  std::vector<int> errs;  // tried in turn over the fault points
};

const FaultCase kCases[] = {
    {FaultKind::Write, {EIO, ENOSPC, EROFS}},
    {FaultKind::Fsync, {EIO}},
    {FaultKind::Rename, {EIO}},
    {FaultKind::Open, {EACCES}},
};

// What the user may be shown for each errno: the critical-error texts of a
// disk, a DOS error, or the printer error of a report.
bool message_fits(int err, const std::string& text) {
  auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
  if (has("Printer error.")) return true;
  switch (err) {
    case EIO:
    case ENOSPC: return has("Disk Error on Drive") && (has("Write fault") || has("Read fault"));
    case EROFS: return has("Disk Error on Drive") && has("protected");
    case EACCES: return has("Access denied") || has("Insert diskette containing the file");
  }
  return false;
}

class FaultWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::filesystem::temp_directory_path() / ("th_faults_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "template");
    std::string why;
    ASSERT_TRUE(make_sample((root_ / "template").string(), 1, true, &why)) << why;
    std::ofstream(root_ / "template" / "TALHNDH.EXE") << "MZ";
    std::ofstream(root_ / "template" / "TALHND.EXE") << "MZ";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(root_); }
  static std::filesystem::path root_;
};
std::filesystem::path FaultWalkTest::root_;

TEST_F(FaultWalkTest, EveryFaultPointIsReportedRetriedAndLeavesTheFaultFreeTables) {
  const std::filesystem::path templ = root_ / "template", run = root_ / "run";
  long total = 0, absorbed = 0;
  for (const WritePath& path : kPaths) {
    SCOPED_TRACE(path.name);
    for (const FaultCase& fc : kCases) {
      RunResult clean = run_program(templ, run, path.script, fc.kind);
      ASSERT_FALSE(clean.fired);
      ASSERT_EQ(clean.ended.rfind("child", 0), std::string::npos) << clean.ended;
      const DirSnapshot want = snapshot(run);
      for (long n = 1; n <= clean.calls; ++n) {
        const int err = fc.errs[static_cast<std::size_t>(n - 1) % fc.errs.size()];
        SCOPED_TRACE(std::string(fault_kind_name(fc.kind)) + " " + std::to_string(n) + " of " +
                     std::to_string(clean.calls) + " failing with " + errno_name(err));
        RunResult r = run_program(templ, run, path.script, fc.kind, n, err);
        ASSERT_TRUE(r.fired) << r.ended;
        std::string shown;
        for (const std::string& b : r.boxes) shown += "[" + b + "] ";
        // A fault the program gets round by itself (a table opened read-only
        // and reopened for writing when the write comes) needs no message; it
        // must then leave exactly what the fault-free run leaves.
        if (r.boxes.empty()) {
          ++absorbed;
        } else {
          EXPECT_EQ(r.unanswered, "") << "the program went on without a message";
          EXPECT_TRUE(message_fits(err, r.boxes[0])) << r.boxes[0];
        }
        EXPECT_EQ(r.ended, clean.ended) << "messages: " << shown << " failed on " << r.failed_on;
        EXPECT_EQ(differences(want, snapshot(run)), "") << "messages: " << shown << " failed on " << r.failed_on;
        if (::testing::Test::HasFailure()) return;
      }
      std::printf("%-26s %-6s fault points: %ld\n", path.name, fault_kind_name(fc.kind), clean.calls);
      total += clean.calls;
    }
  }
  std::printf("fault points covered in all: %ld (%ld of them got round without a message)\n", total, absorbed);
}

}  // namespace
