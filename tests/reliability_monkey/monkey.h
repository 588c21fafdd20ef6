// The monkey: long seeded streams of random keys fed to the whole program over
// one program directory, run after run.
//
// Each run is a child process (fork) that starts the program in-process with
// the scripted front end, so a crash, a sanitizer report or a hang ends only
// that run and is seen by the parent. The directory carries over from run to
// run. Within a run the program is started again whenever it ends (through
// "Exit To Control Program" or its own exit), with the rest of the keys, until
// they run out. Before each start the report destination in TALHND.CFG is set
// (screen, report file, printer device) and the data drive put back on C; each
// start begins with a short walk to one main-menu entry, in turn, so that
// every screen is reached however the random keys fall.
//
// After each run the sample checker recomputes every stored total from the
// quantity and value tables. A set whose quick entry was cut off by the end of
// the keys legitimately keeps its old totals (its counts are written at once,
// its totals on leaving), and so does the personal totals record when the
// personal file screen was cut off: those are tracked and excused until the
// full-screen entry (which totals a set afresh) or Update All Data Files puts
// them right. Anything else the checker finds is a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct MonkeyOptions {
  std::string dir;  // program directory; made afresh from the DEMO sample
  uint64_t seed = 1;
  int64_t key_target = 20000;  // runs go on until this many keys were read ...
  int max_runs = 1000000;      // ... or this many runs were made
  int mean_keys_per_run = 3000;
  int time_limit_seconds = 30;  // a run taking longer is a hang
  int sample_scale = 1;
  int check_every = 1;  // runs between two checks of the tables (0: none)
  bool verbose = false;
  // Runs in each child after the screens are installed: lets the monkey's own
  // tests plant a faulty screen.
  std::function<void()> after_install;
};

struct MonkeyReport {
  int runs = 0;
  int64_t starts = 0;  // starts of the program over all runs
  int64_t keys_pushed = 0;
  int64_t keys_read = 0;
  double seconds = 0;
  std::map<int, int> statuses;         // exit status of a start -> starts
  std::map<int, int> screens_entered;  // main-menu code -> times entered
  std::map<int, int> screens_left;     // main-menu code -> times left normally
  int runs_cut_in_screen = 0;          // runs whose keys ran out inside a screen
  int checks = 0;
  int excused_totals = 0;             // totals problems excused by an interrupted entry
  std::vector<std::string> failures;  // each names seed and run to reproduce
  bool ok() const { return failures.empty(); }
  std::string summary() const;
};

MonkeyReport run_monkey(const MonkeyOptions& options);
