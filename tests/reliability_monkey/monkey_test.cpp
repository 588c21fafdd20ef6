#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/main_menu.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "monkey.h"
#include "platform/table/table.h"
#include "platform/textwin/keys.h"
#include "platform/textwin/textwin.h"

namespace {

std::string scratch_dir(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("th_monkey_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

struct ScratchDir {
  explicit ScratchDir(const std::string& name) : path(scratch_dir(name)) {}
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// A short campaign over the DEMO edition, every screen and the screen, file
// and device destinations: no crash, hang or sanitizer report, and every
// stored total the checker recomputes agrees unless an entry was cut off.
TEST(Monkey, ShortCampaignsLeaveConsistentTables) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    ScratchDir dir("campaign" + std::to_string(seed));
    MonkeyOptions o;
    o.dir = dir.path;
    o.seed = seed;
    o.key_target = 3000;
    o.mean_keys_per_run = 600;
    MonkeyReport r = run_monkey(o);
    std::printf("seed %llu: %s", static_cast<unsigned long long>(seed), r.summary().c_str());
    EXPECT_TRUE(r.ok()) << "seed " << seed << "\n" << r.summary();
    EXPECT_GE(r.keys_read, o.key_target);
    // Every main-menu screen was entered at least once.
    for (int code = 1; code <= 7; ++code) EXPECT_GT(r.screens_entered[code], 0) << "screen " << code;
    EXPECT_EQ(r.checks, r.runs);
  }
}

// The same seed gives the same runs: a failure can be replayed.
TEST(Monkey, SameSeedSameRuns) {
  MonkeyReport first, second;
  for (MonkeyReport* r : {&first, &second}) {
    ScratchDir dir("replay");
    MonkeyOptions o;
    o.dir = dir.path;
    o.seed = 77;
    o.key_target = 1500;
    o.mean_keys_per_run = 300;
    o.check_every = 0;
    *r = run_monkey(o);
  }
  EXPECT_EQ(first.keys_read, second.keys_read);
  EXPECT_EQ(first.runs, second.runs);
  EXPECT_EQ(first.statuses, second.statuses);
  EXPECT_EQ(first.screens_left, second.screens_left);
}

// Planted faults behind View Rising/Falling Stars, which the walks reach by
// run 6: the monkey must report each one, naming the seed and the run.
void never_gives_up_on_keys() {
  for (;;) {
    try {
      kb_getkey();
    } catch (...) {
      // Swallowing the end of the keys turns into waiting for ever.
    }
  }
}

void crashes() { ::raise(SIGSEGV); }

#if defined(__SANITIZE_ADDRESS__)
// Planted only where AddressSanitizer can report it.
void overflows_a_buffer() {
  std::vector<int> v(3);
  volatile int* p = v.data();
  volatile int x = p[3];
  (void)x;
}
#endif

void miscounts_every_set() {
  int ref = tbl_open(catalog_name(settings.data_drive()));
  if (ref < 0) return;
  int cards = fld_ref("TOTALCARDS");
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    EXPECT_EQ(fld_replace(cards, fld_double(cards) + 1), 0);
    EXPECT_EQ(tbl_write(r), 0);
  }
  tbl_close();
}

struct PlantedFault {
  const char* name;
  ScreenAction screen;
  const char* reported;
};

#if defined(__SANITIZE_ADDRESS__)
const char* const kCrashReport = "sanitizer report";  // the sanitizer's handler reports the fault
#else
const char* const kCrashReport = "killed by signal 11";
#endif

TEST(Monkey, ReportsPlantedFaults) {
  std::vector<PlantedFault> faults = {
      {"waits for keys that never come", never_gives_up_on_keys, "still running after"},
      {"crashes", crashes, kCrashReport},
      {"writes wrong totals", miscounts_every_set, "no longer agree"},
  };
#if defined(__SANITIZE_ADDRESS__)
  faults.push_back({"reads past a buffer", overflows_a_buffer, "sanitizer report"});
#endif
  static ScreenAction planted = nullptr;
  for (const PlantedFault& f : faults) {
    SCOPED_TRACE(f.name);
    ScratchDir dir("fault");
    planted = f.screen;
    MonkeyOptions o;
    o.dir = dir.path;
    o.seed = 5;
    o.max_runs = 7;
    o.key_target = 1000000;
    o.mean_keys_per_run = 40;
    o.time_limit_seconds = 3;
    o.check_every = 7;  // the planted screen's run is the last
    o.after_install = [] { set_menu_action(6, planted); };
    MonkeyReport r = run_monkey(o);
    ASSERT_EQ(r.failures.size(), 1u) << r.summary();
    EXPECT_NE(r.failures[0].find("seed 5 run "), std::string::npos) << r.failures[0];
    EXPECT_NE(r.failures[0].find(f.reported), std::string::npos) << r.failures[0];
  }
}

}  // namespace
