// Every write path of the program with a file fault injected at each of its
// calls in turn: the user is told (the critical-error text, a DOS error or the
// printer error in the error box), a key retries, and once the fault has
// cleared the directory holds exactly what a run without faults leaves. The
// faults are failed calls, short writes on a nearly full disk (half a write
// gets out, the next call fails: a retry must send only the rest), failed
// removals and opens refused for want of permission.
#include <cstdio>
#include <cstdlib>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "program_run.h"

namespace {

// ---- what a path needs in its directory before the run ------------------

// Sets one field of the first record of a table.
void set_first_record(const std::string& table, const char* field, const std::string& value) {
  ASSERT_GE(tbl_open(table), 0) << table;
  tbl_go(1);
  EXPECT_EQ(fld_replace(fld_ref(field), value), 0);
  ASSERT_EQ(tbl_write(1), 0);
  tbl_close();
}

// Reports go to REPORT.TXT in the program directory.
void reports_to_file() { set_first_record(user_config_name(), "PRINTER", "FILE"); }

// A value update has just shipped: the complete sets' old value and quantity
// tables are beside the new ones, and the new quantity table is empty, so the
// update pads it and then carries every owned set's counts into it.
void complete_sets_update_pending() {
  namespace fs = std::filesystem;
  fs::copy_file(value_file_name('C'), value_old_name());
  fs::copy_file(quantity_name(true), quantity_old_name());
  fs::remove(quantity_name(true));
  ASSERT_EQ(tbl_create(quantity_name(true), quantity_file_fields()), 0);
}

// The regular quantity table lost its last 10 records: the entry screen's
// loading pads it back to CARDSSIZE.
void quantity_table_short() {
  ASSERT_GE(tbl_open(quantity_name(false)), 0);
  const int32_t last = tbl_reccount();
  ASSERT_EQ(tbl_remove_range(last - 9, last), 0);
  tbl_close();
}

// Single characters typed, as push_script reads them.
std::string typed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

struct WritePath {
  const char* name;
  std::string script;  // from the main menu, bar on its first entry
  void (*prepare)();   // run in the path's own copy of the sample, or nullptr
};

const std::string kPersonal = "Down Down Down Down Enter";

// Keys that end each write path; the runs end where the keys run out or at
// the control program. Opening the personal file editor creates the index of
// its order, and leaving it stores the file's totals: every personal path
// walks both.
const WritePath kPaths[] = {
    {"configuration save", "Up Up Enter Enter Up Up Enter Up Enter", nullptr},
    {"full-screen save", "Enter Down Enter Down Enter g Down v Down M Esc", nullptr},
    {"quick entry", "Down Down Enter 5 Enter g Enter 7 Enter m Enter Esc", nullptr},
    {"update of all data files", "Up Up Up Enter", nullptr},
    {"personal add",
     kPersonal + " F3 " + typed("1991") + " Enter T Enter 5 Enter A Enter B Enter 2 Enter m Enter " +
         typed("7.50") + " Enter Enter Esc",
     nullptr},
    {"personal modify", kPersonal + " Down F4 Enter Enter Enter Enter Enter 5 Enter Enter Enter Enter Esc",
     nullptr},
    {"personal pack", kPersonal + " F5 Down Down F5 Esc", nullptr},
    {"personal index, totals", kPersonal + " F6 Esc", nullptr},
    {"complete-sets rebuild", "Up Up Up Enter", complete_sets_update_pending},
    {"quantity padding", "Down Enter Esc", quantity_table_short},
    {"report file", "Down Down Down Enter Down Down Down Enter Enter", reports_to_file},
};

// A path with very many fault points of a kind is walked at this many,
// spread evenly from the first to the last, to keep the walk short.
constexpr long kMostPoints = 450;

std::vector<long> fault_points(long calls) {
  std::vector<long> out;
  const long n = std::min(calls, kMostPoints);
  for (long i = 0; i < n; ++i) out.push_back(calls <= kMostPoints ? i + 1 : 1 + i * (calls - 1) / (n - 1));
  return out;
}

struct FaultCase {
  FaultKind kind;
  std::vector<int> errs;  // tried in turn over the fault points
};

const FaultCase kCases[] = {
    {FaultKind::Write, {EIO, ENOSPC, EROFS}},
    {FaultKind::ShortWrite, {ENOSPC, EIO}},
    {FaultKind::Fsync, {EIO}},
    {FaultKind::Rename, {EIO}},
    {FaultKind::Unlink, {EIO, EACCES}},
    {FaultKind::Open, {EACCES}},
};

// What the user may be shown for each errno: the critical-error texts of a
// disk, a DOS error, or the printer error of a report.
bool message_fits(int err, const std::string& text) {
  auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
  if (has("Printer error.") || has("Printing error.  Cannot open")) return true;
  switch (err) {
    case EIO:
    case ENOSPC: return has("Disk Error on Drive") && (has("Write fault") || has("Read fault"));
    case EROFS: return has("Disk Error on Drive") && has("protected");
    case EACCES: return has("Access denied");
  }
  return false;
}

// One test per kind of fault, so that each stays a run of its own.
class FaultWalkTest : public ::testing::TestWithParam<FaultCase> {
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

// The sample as a path needs it: the shared template, or a copy prepared.
std::filesystem::path template_for(const std::filesystem::path& root, const WritePath& path) {
  if (!path.prepare) return root / "template";
  const std::filesystem::path dir = root / "prepared";
  std::filesystem::remove_all(dir);
  std::filesystem::copy(root / "template", dir, std::filesystem::copy_options::recursive);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  path.prepare();
  tbl_close_all();
  std::filesystem::current_path(back);
  return dir;
}

TEST_P(FaultWalkTest, EveryFaultPointIsReportedRetriedAndLeavesTheFaultFreeTables) {
  const FaultCase& fc = GetParam();
  const std::filesystem::path run = root_ / "run";
  long total = 0, walked = 0, absorbed = 0;
  for (const WritePath& path : kPaths) {
    SCOPED_TRACE(path.name);
    const std::filesystem::path templ = template_for(root_, path);
    if (::testing::Test::HasFatalFailure()) return;
    RunResult clean = run_program(templ, run, path.script, fc.kind);
    ASSERT_FALSE(clean.fired);
    ASSERT_EQ(clean.ended.rfind("child", 0), std::string::npos) << clean.ended;
    ASSERT_EQ(clean.unanswered, "") << clean.ended;
    const DirSnapshot want = snapshot(run);
    const std::vector<long> points = fault_points(clean.calls);
    for (long n : points) {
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
      EXPECT_EQ(differences(want, snapshot(run)), "")
          << "messages: " << shown << " failed on " << r.failed_on;
      if (::testing::Test::HasFailure()) return;
    }
    std::printf("%-26s %-11s fault points: %ld, walked %zu\n", path.name, fault_kind_name(fc.kind),
                clean.calls, points.size());
    total += clean.calls;
    walked += static_cast<long>(points.size());
  }
  std::printf("%s fault points in all: %ld, walked %ld (%ld of them got round without a message)\n",
              fault_kind_name(fc.kind), total, walked, absorbed);
}

std::string kind_test_name(const ::testing::TestParamInfo<FaultCase>& info) {
  switch (info.param.kind) {
    case FaultKind::Open: return "Open";
    case FaultKind::Read: return "Read";
    case FaultKind::Write: return "Write";
    case FaultKind::ShortWrite: return "ShortWrite";
    case FaultKind::Fsync: return "Fsync";
    case FaultKind::Rename: return "Rename";
    case FaultKind::Unlink: return "Unlink";
  }
  return "Other";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultWalkTest, ::testing::ValuesIn(kCases), kind_test_name);

}  // namespace
