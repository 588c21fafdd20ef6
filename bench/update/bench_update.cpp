// Update All Data Files on generated demo editions at scales 1, 10 and 100,
// headless (scripted front end). Each scale runs in a child process so that
// its peak resident memory is its own. Beside the wall time stands the floor:
// the same bytes read with plain sequential reads (the whole catalogue,
// quantity tables and personal file, and as much of the value tables as the
// update read).
//
// Prints its own table, and one gathered-table line per scale.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editions/data_files.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "maintenance/update_all_data_files.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

// Best of many: the figures are a few milliseconds, and a shared machine
// disturbs single runs by as much.
constexpr int kRuns = 20;

struct Figures {
  double wall_ms = 0;    // best run
  double floor_ms = 0;   // best sequential read of the same bytes
  double records = 0;    // records read by one run
  double sets = 0;
};

// The floor: the whole catalogue, quantity tables and personal file, and the
// value tables' header and records up to as many bytes as the update read of
// them (the owned sets' segments).
double floor_ms(int64_t value_records) {
  return bench::floor_ms({{catalog_name()},
                          {quantity_name(false)},
                          {quantity_name(true)},
                          {personal_name()},
                          {personal_totals_name()},
                          bench::dbf_prefix(value_file_name('1'), value_records)},
                         kRuns);
}

// In the child: start-up, the update kRuns times, the floor.
Figures measure(const fs::path& dir) {
  Figures f;
  fs::current_path(dir);
  std::string argv0 = (dir / "TALHNDH.EXE").string();
  char* argv[] = {argv0.data(), nullptr};
  ScriptedSession session;
  wn_startup();
  start_up(1, argv);
  f.wall_ms = bench::best_ms(kRuns, [] { update_all_data_files(); });
  int64_t personal_lines = 0;
  if (tbl_open(personal_name()) >= 0) {
    personal_lines = tbl_reccount();
    tbl_close();
  }
  f.sets = static_cast<double>(update_run.sets);
  f.records = static_cast<double>(update_run.sets + update_run.quantity_records + update_run.value_records +
                                  personal_lines);
  f.floor_ms = floor_ms(update_run.value_records);
  return f;
}

}  // namespace

int main() {
  bench::TempDir root("th_bench_update");
  std::printf("%-28s %6s %8s %10s %12s %10s %10s %7s\n", "operation", "scale", "sets", "wall ms", "records/s",
              "peak KB", "floor ms", "x floor");
  const bool ok = bench::each_scale<Figures>(
      root.path(), true, TH_SAMPLE_TOOL, measure, [](int scale, const Figures& f, long peak) {
        std::printf("%-28s %6d %8.0f %10.2f %12.0f %10ld %10.2f %7.2f\n", "update all data files", scale, f.sets,
                    f.wall_ms, f.records / (f.wall_ms / 1000), peak, f.floor_ms, f.wall_ms / f.floor_ms);
        bench::gather("update all data files", scale, f.wall_ms, f.records, peak, f.floor_ms);
      });
  return ok ? 0 : 1;
}
