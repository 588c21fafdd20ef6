// Update All Data Files on generated editions at scales 1, 10 and 100, the
// demo collection (a dozen sets held) and the dense one (a third of the cards
// of every set), headless (scripted front end). Each scale runs in a child process so that
// its peak resident memory is its own. Beside the wall time stands the floor:
// the same bytes read with plain sequential reads (the whole catalogue,
// quantity tables and personal file, and as much of the value tables as the
// update read).
//
// Two figures each: the update that finds every total right (the steady
// state, best of kRuns), and the update after a value update, where every
// stored total is wrong and is rewritten (best of kRewriteRuns; the totals are
// spoilt again between runs, outside the timing). After the first rewrite the
// totals are checked against those the generator computed from its own
// layout: a mismatch fails the benchmark.
//
// Prints its own table, and one gathered-table line per scale and figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "maintenance/update_all_data_files.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

// Best of many: the figures are a few milliseconds, and a shared machine
// disturbs single runs by as much. The steady state and its floor are timed
// in turns.
constexpr int kRuns = 20;
constexpr int kRewriteRuns = 5;

struct Figures {
  double wall_ms = 0;     // best run
  double rewrite_ms = 0;  // best run with every total wrong
  double floor_ms = 0;    // best sequential read of the same bytes
  double records = 0;     // records read by one run
  double sets = 0;
  double rewritten = 0;     // records whose totals changed in a rewrite run
  int64_t mismatches = -1;  // sets whose totals differ from the generator's
};

struct Totals {
  double value = 0, cards = 0;
};

// Every catalogue record's stored totals; with `spoil`, each replaced by a
// wrong one.
std::vector<Totals> catalogue_totals(bool spoil) {
  std::vector<Totals> out;
  if (tbl_open(catalog_name()) < 0) return out;
  const int value = fld_ref("TOTALVALUE"), cards = fld_ref("TOTALCARDS");
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    out.push_back({fld_double(value), fld_double(cards)});
    if (!spoil) continue;
    bench::need(fld_replace(value, out.back().value + 1) == 0, "fld_replace");
    bench::need(fld_replace(cards, out.back().cards + 1) == 0, "fld_replace");
    bench::need(tbl_write(r) == 0, "tbl_write");
  }
  tbl_close();
  return out;
}

// The floor: the whole catalogue, quantity tables and personal file, and the
// value tables' header and records up to as many bytes as the update read of
// them (the owned sets' segments).
std::vector<bench::FloorFile> floor_files(int64_t value_records) {
  return {{catalog_name()},         {quantity_name(false)},
          {quantity_name(true)},    {personal_name()},
          {personal_totals_name()}, bench::dbf_prefix(value_file_name('1'), value_records)};
}

// The program started headless in `dir`, as from its own directory.
void start_program(const fs::path& dir) {
  fs::current_path(dir);
  std::string argv0 = (dir / "TALHNDH.EXE").string();
  char* argv[] = {argv0.data(), nullptr};
  wn_startup();
  start_up(1, argv);
}

// In the child: start-up, the update kRuns times, the floor.
Figures measure(const fs::path& dir) {
  Figures f;
  ScriptedSession session;
  start_program(dir);
  // After a value update: every total wrong. The first run's totals are
  // checked against the generator's.
  const std::vector<Totals> generated = catalogue_totals(false);
  f.rewrite_ms = 1e300;
  for (int run = 0; run < kRewriteRuns; ++run) {
    catalogue_totals(true);
    f.rewrite_ms = std::min(f.rewrite_ms, bench::time_ms([] { update_all_data_files(); }));
    f.rewritten = static_cast<double>(update_run.records_written);
    if (run > 0) continue;
    const std::vector<Totals> after = catalogue_totals(false);
    f.mismatches = after.size() == generated.size() ? 0 : static_cast<int64_t>(generated.size());
    for (size_t r = 0; r < after.size() && r < generated.size(); ++r)
      if (after[r].value != generated[r].value || after[r].cards != generated[r].cards) ++f.mismatches;
  }
  // The steady state and its floor in turns; the floor reads as much of the
  // value tables as the update read, known after the runs above.
  const std::vector<bench::FloorFile> files = floor_files(update_run.value_records);
  const bench::SideBySide best = bench::best_side_by_side(
      kRuns, [] { update_all_data_files(); }, [&] { return bench::floor_ms(files, 1); });
  f.wall_ms = best.op_ms;
  f.floor_ms = best.floor_ms;
  int64_t personal_lines = 0;
  if (tbl_open(personal_name()) >= 0) {
    personal_lines = tbl_reccount();
    tbl_close();
  }
  f.sets = static_cast<double>(update_run.sets);
  f.records = static_cast<double>(update_run.sets + update_run.quantity_records + update_run.value_records +
                                  personal_lines);
  return f;
}

}  // namespace

// `bench_update --profile demo|dense SCALE RUNS [spoilt]`: only the update,
// RUNS times in this process on one generated edition, for `perf record`;
// with `spoilt`, every stored total is made wrong before each run (outside
// the times printed), as after a value update.
int profile(const char* collection, int scale, int runs, bool spoilt) {
  bench::TempDir root("th_bench_update_profile");
  const fs::path dir = root.path() / "edition";
  const auto c = std::string(collection) == "dense" ? bench::Collection::Dense : bench::Collection::Demo;
  if (!bench::generate_sample(dir, scale, c, TH_SAMPLE_TOOL)) return 1;
  ScriptedSession session;
  start_program(dir);
  // Processor time beside the wall time: on a shared machine the wall time
  // of a run includes its waits for a core.
  double ms = 0, cpu_ms = 0;
  for (int i = 0; i < runs; ++i) {
    if (spoilt) catalogue_totals(true);
    timespec c0{}, c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    ms += bench::time_ms([] { update_all_data_files(); });
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    cpu_ms +=
        static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e6;
  }
  std::printf("%d runs, %.3f ms each, %.3f ms of processor time each\n", runs, ms / runs, cpu_ms / runs);
  return 0;
}

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--profile")
    return profile(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                   argc == 6 && std::string(argv[5]) == "spoilt");
  bench::TempDir root("th_bench_update");
  std::printf("%-40s %6s %8s %10s %12s %10s %10s %7s\n", "operation", "scale", "sets", "wall ms", "records/s",
              "peak KB", "floor ms", "x floor");
  bool ok = true;
  for (const bench::Collection c : {bench::Collection::Demo, bench::Collection::Dense}) {
    const std::string name =
        c == bench::Collection::Dense ? "update all data files, dense" : "update all data files";
    ok = ok &&
         bench::each_scale<Figures>(
             root.path(), c, TH_SAMPLE_TOOL, measure, [&](int scale, const Figures& f, long peak) {
               const std::string rewrite = name + ", all totals new";
               std::printf("%-40s %6d %8.0f %10.2f %12.0f %10ld %10.2f %7.2f\n", name.c_str(), scale, f.sets,
                           f.wall_ms, f.records / (f.wall_ms / 1000), peak, f.floor_ms,
                           f.wall_ms / f.floor_ms);
               std::printf("%-40s %6d %8.0f %10.2f %12.0f %10ld %10.2f %7.2f  (%.0f records written)\n",
                           rewrite.c_str(), scale, f.sets, f.rewrite_ms, f.records / (f.rewrite_ms / 1000),
                           peak, f.floor_ms, f.rewrite_ms / f.floor_ms, f.rewritten);
               bench::gather(name, scale, f.wall_ms, f.records, peak, f.floor_ms);
               bench::gather(rewrite, scale, f.rewrite_ms, f.records, peak, f.floor_ms);
               if (f.mismatches != 0) {
                 std::fprintf(stderr, "%s, scale %d: %lld sets' totals differ from the generator's\n",
                              name.c_str(), scale, static_cast<long long>(f.mismatches));
                 ok = false;
               }
             });
  }
  return ok ? 0 : 1;
}
