// The program killed (SIGKILL) inside each of its multi-record writes: the
// full-screen save of a 1,723-card set, Update All Data Files over a demo
// collection, the personal file's pack and its index creation. After each
// kill every table and index must still be readable, by us and by other
// dBASE readers, and running the interrupted operation again must leave
// exactly what a run without the kill leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "program_fixture.h"
#include "reliability_support.h"

namespace {

using namespace reliability;

// Sets a record's fields from texts (numbers converted for numeric fields).
void set_fields(const std::map<std::string, std::string>& values) {
  for (const auto& [field, value] : values) {
    const int f = fld_ref(field);
    ASSERT_GE(f, 0) << field;
    if (fld_type(f) == 'N')
      EXPECT_EQ(fld_replace(f, std::stod(value)), 0);
    else
      EXPECT_EQ(fld_replace(f, value), 0);
  }
}

// The demo collection with its current set widened to 1,723 cards in one
// segment (the most a set may hold when MAXCARDS is 1724), in the work file
// and in its catalogue record alike.
void widen_current_set() {
  const std::map<std::string, std::string> segments = {
      {"BEG_NO1", "1"}, {"BEG_CARDS1", "1"}, {"NO_CARDS1", "1723"}, {"VALFILE2", " "},
      {"BEG_NO2", "0"}, {"BEG_CARDS2", "0"}, {"NO_CARDS2", "0"}};
  ASSERT_GE(tbl_open(edition_config_name()), 0);
  tbl_go(1);
  const std::string set = fld_str(fld_ref("FILENAME"));
  set_fields(segments);
  ASSERT_EQ(tbl_write(1), 0);
  tbl_close();
  ASSERT_GE(tbl_open(catalog_name()), 0);
  bool found = false;
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    if (fld_str(fld_ref("FILENAME")).rfind(set.substr(0, set.find_last_not_of(' ') + 1), 0) != 0) continue;
    set_fields({{"SETBEG1", "1"},
                {"SETBEGCRD1", "1"},
                {"SETNOCARD1", "1723"},
                {"SETVALFIL2", " "},
                {"SETBEG2", "0"},
                {"SETBEGCRD2", "0"},
                {"SETNOCARD2", "0"}});
    ASSERT_EQ(tbl_write(tbl_recno()), 0);
    found = true;
    break;
  }
  tbl_close();
  ASSERT_TRUE(found) << set;
}

// Every set's stored totals made wrong, and the personal totals too, so that
// an update stopped half-way leaves a mixture the next run has to repair.
void spoil_totals() {
  ASSERT_GE(tbl_open(catalog_name()), 0);
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    set_fields({{"TOTALVALUE", "999999"}, {"TOTALCARDS", "4321"}});
    ASSERT_EQ(tbl_write(r), 0);
  }
  tbl_close();
  ASSERT_GE(tbl_open(personal_totals_name()), 0);
  tbl_go(1);
  set_fields({{"TOTALVALUE", "1"}, {"TOTALCARDS", "1"}});
  ASSERT_EQ(tbl_write(1), 0);
  tbl_close();
}

struct Operation {
  const char* name;
  std::function<void()> prepare;  // run inside the fresh demo directory
  std::string before;             // keys that lead up to the write, writing nothing the kill should hit
  std::string keys;               // the whole run: before, then the operation
  std::string again;              // the user's way of doing the operation again after the crash
  long spread;                    // at most this many kill points, spread over the range
};

const char kPersonal[] = "Down Down Down Down Enter";

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("th_crash_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    tbl_close_all();
    fs::remove_all(root_);
  }

  fs::path fresh(const std::string& name, const fs::path& from) {
    fs::path d = root_ / name;
    fs::remove_all(d);
    fs::copy(from, d);
    return d;
  }

  // The demo collection with stand-ins for the two programs.
  static void make_pristine(const fs::path& pristine) {
    fs::create_directories(pristine);
    std::string why;
    ASSERT_TRUE(make_sample(pristine.string(), 1, true, &why)) << why;
    std::ofstream(pristine / "TALHNDH.EXE") << "MZ";
    std::ofstream(pristine / "TALHND.EXE") << "MZ";
  }

  void run_operation(const Operation& op) {
    SCOPED_TRACE(op.name);
    const fs::path pristine = root_ / "pristine";
    ASSERT_NO_FATAL_FAILURE(make_pristine(pristine));
    {
      InDirectory in(pristine);
      op.prepare();
    }
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(join(check_directory(pristine)), "");

    const fs::path lead = fresh("lead", pristine);
    const RunResult up_to = run_program(lead, op.before);
    const fs::path clean = fresh("clean", pristine);
    const RunResult whole = run_program(clean, op.keys);
    ASSERT_FALSE(whole.sanitizer_report()) << whole.err;
    ASSERT_GE(up_to.changes, 0) << up_to.err;
    ASSERT_GT(whole.changes, up_to.changes) << "the operation wrote nothing\n" << whole.err;
    const long first = up_to.changes + 1, last = whole.changes;
    std::vector<long> points;
    const long range = last - first + 1;
    for (long i = 0; i < std::min(range, op.spread); ++i)
      points.push_back(first + (range <= op.spread ? i : i * (range - 1) / (op.spread - 1)));
    std::printf("[ %s ] %ld file changes in the operation (%ld..%ld), killed at %zu points\n", op.name, range,
                first, last, points.size());

    for (long at : points) {
      SCOPED_TRACE("killed at file change " + std::to_string(at));
      const fs::path work = fresh("work", pristine);
      const RunResult killed = run_program(work, op.keys, at);
      ASSERT_TRUE(killed.killed) << "status " << killed.status << "\n" << killed.err;
      EXPECT_EQ(join(check_directory(work)), "");
      const RunResult redo = run_program(work, op.again);
      ASSERT_FALSE(redo.sanitizer_report()) << redo.err;
      EXPECT_EQ(join(compare_directories(work, clean)), "") << redo.err;
      if (::testing::Test::HasFailure()) return;
    }
  }

  fs::path root_;
};

TEST_F(CrashTest, FullScreenSaveOfTheLargestSet) {
  const std::string marks = "Down Enter g Down v Down PgDn m Down PgDn PgDn PgDn e Down";
  run_operation(
      {"full-screen save of 1,723 cards", widen_current_set, marks, marks + " Esc", marks + " Esc", 40});
}

TEST_F(CrashTest, UpdateAllDataFiles) {
  run_operation({"update of all data files", spoil_totals, "", "Up Up Up Enter", "Up Up Up Enter", 50});
}

// The marks reach the disk as the user sets them; the pack on leaving is the
// operation. The editor packs only after a visit that changed marks, so after
// a crash the user comes back, sets the first line's mark off and on again
// and leaves: the lines still marked go then.
TEST_F(CrashTest, PersonalFilePack) {
  const std::string marks = std::string(kPersonal) + " F5 Down Down F5 Down F5";
  run_operation(
      {"personal file pack", [] {}, marks, marks + " Esc", std::string(kPersonal) + " F5 F5 Esc", 50});
}

// Opening the editor builds the index of its order; F6 builds the other one.
TEST_F(CrashTest, PersonalFileIndexCreation) {
  const std::string keys = std::string(kPersonal) + " F6";
  run_operation({"personal index creation", [] {}, "", keys, keys, 50});
}

// A kill inside the pack or the index build can leave the new file (the
// table's name with ".$$$") beside the table. The next start removes it, and
// only it: everything else stays as the kill left it.
TEST_F(CrashTest, LeftoversOfAKilledRewriteGoAtTheNextStart) {
  const fs::path pristine = root_ / "pristine";
  ASSERT_NO_FATAL_FAILURE(make_pristine(pristine));
  const std::string marks = std::string(kPersonal) + " F5 Down Down F5 Down F5";
  const RunResult up_to = run_program(fresh("lead", pristine), marks);
  const RunResult whole = run_program(fresh("clean", pristine), marks + " Esc");
  ASSERT_GT(whole.changes, up_to.changes) << whole.err;

  auto temps = [](const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".$$$") out.push_back(e.path().filename().string());
    return out;
  };
  int left_behind = 0;
  for (long at = up_to.changes + 1; at <= whole.changes; ++at) {
    SCOPED_TRACE("killed at file change " + std::to_string(at));
    const fs::path work = fresh("work", pristine);
    ASSERT_TRUE(run_program(work, marks + " Esc", at).killed);
    if (temps(work).empty()) continue;
    ++left_behind;
    Snapshot expected = snapshot(work);
    for (const std::string& name : temps(work)) expected.erase(name);
    const RunResult start = run_program(work, "");  // start, then the keys run out at the main menu
    ASSERT_EQ(start.status, 3) << start.err;
    EXPECT_EQ(temps(work), std::vector<std::string>{});
    EXPECT_TRUE(snapshot(work) == expected) << "the start changed more than the leftovers";
  }
  EXPECT_GT(left_behind, 0) << "no kill point left a new file behind: the test shows nothing";
}

}  // namespace
