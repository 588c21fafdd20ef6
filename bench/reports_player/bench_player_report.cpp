// A player checklist over the whole catalogue of a sample edition a hundred
// times the shipped one: the first player's range is widened to every set, so
// one report reads every value record of every set in sequence. Also one
// checklist over the player's own range, as a user would print it. Headless
// (scripted front end), written to a report file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "bench/screen_bench.h"
#include "core/main_screen.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"

namespace fs = std::filesystem;

namespace {

// Value records a scan of catalogue records first..last reads.
long long cards_in_sets(int first, int last) {
  bench::need(tbl_open(catalog_name('C')) >= 0, "tbl_open");
  const int n1 = fld_ref("SETNOCARD1"), n2 = fld_ref("SETNOCARD2"), n3 = fld_ref("SETNOCARD3");
  long long cards = 0;
  for (int r = first; r <= last && tbl_go(r) == kTblOk; ++r) {
    const double c2 = fld_double(n2), c3 = fld_double(n3);
    cards += static_cast<long long>(fld_double(n1));
    if (c2 > 0) cards += static_cast<long long>(c2 + (c3 > 0 ? c3 : 0));
  }
  tbl_close();
  return cards;
}

int catalogue_records() {
  bench::need(tbl_open(catalog_name('C')) >= 0, "tbl_open");
  const int n = tbl_reccount();
  tbl_close();
  return n;
}

// Marks player 1 and sets his range; returns his own range's ends.
void mark_first_player(int first, int last, int* own_first, int* own_last) {
  bench::need(tbl_open(player_table_name()) >= 0, "tbl_open");
  tbl_go(1);
  if (own_first) *own_first = static_cast<int>(fld_double(fld_ref("SET1")));
  if (own_last) *own_last = static_cast<int>(fld_double(fld_ref("SET2")));
  if (first > 0) {
    bench::need(fld_replace(fld_ref("SET1"), first) == 0, "fld_replace");
    bench::need(fld_replace(fld_ref("SET2"), last) == 0, "fld_replace");
  }
  bench::need(fld_replace(fld_ref("PRINT"), "X") == 0, "fld_replace");
  bench::need(tbl_write(1) == 0, "tbl_write");
  tbl_close();
}

constexpr int kRuns = 5;

double timed_checklist_ms() {
  return bench::time_ms([] { player_report(kPlayerChecklist); });
}

// The settings the player reports read, as start-up would leave them, and
// the report going to the file PLAYERS.TXT.
void prepare_reports() {
  bench::report_to_file("PLAYERS ");
  settings.work.VALFILE[0] = "1";
  bench::need(tbl_open(edition_config_name()) >= 0, "tbl_open");
  settings.CARDSSIZE = fld_double(fld_ref("CARDSSIZE"));
  tbl_close();
}

struct Figures {
  double own_ms = 0, all_ms = 0, floor = 0;
  long long own_cards = 0, all_cards = 0;
  int own_sets = 0, sets = 0;
};

Figures measure(const fs::path& dir) {
  fs::current_path(dir);
  ScriptedSession session;
  prepare_reports();
  session->push_keys("Enter");  // the file name, asked by the first run only

  Figures f;
  // Best of kRuns: a report run ends by unmarking the player, so he is
  // marked again before each.
  int own_first = 0, own_last = 0;
  f.own_ms = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    mark_first_player(0, 0, &own_first, &own_last);
    f.own_ms = std::min(f.own_ms, timed_checklist_ms());
  }
  f.own_cards = cards_in_sets(own_first, own_last);
  f.own_sets = own_last - own_first + 1;
  f.sets = catalogue_records();
  // The whole catalogue, name table and value table: what the wide run
  // reads; timed in turns with the wide run.
  const std::vector<bench::FloorFile> files = {
      {catalog_name('C')}, {player_table_name()}, {value_file_name('1')}};
  f.all_ms = f.floor = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    mark_first_player(1, f.sets, nullptr, nullptr);
    f.all_ms = std::min(f.all_ms, timed_checklist_ms());
    f.floor = std::min(f.floor, bench::floor_ms(files, 1));
  }
  f.all_cards = cards_in_sets(1, f.sets);
  return f;
}

// `bench_player_report --profile demo|dense SCALE RUNS`: only the
// whole-catalogue checklist, RUNS times in this process on one generated
// edition, for `perf record`.
int profile(const char* collection, int scale, int runs) {
  bench::TempDir root("th_bench_player_profile");
  const fs::path dir = root.path() / "edition";
  const auto c = std::string(collection) == "dense" ? bench::Collection::Dense : bench::Collection::Demo;
  if (!bench::generate_sample(dir, scale, c, TH_SAMPLE_TOOL)) return 1;
  fs::current_path(dir);
  ScriptedSession session;
  prepare_reports();
  session->push_keys("Enter");
  const int sets = catalogue_records();
  double ms = 0;
  timespec c0{}, c1{};
  double cpu_ms = 0;
  for (int i = 0; i < runs; ++i) {
    mark_first_player(1, sets, nullptr, nullptr);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    ms += timed_checklist_ms();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    cpu_ms +=
        static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e6;
  }
  std::printf("%d runs, %.3f ms each, %.3f ms of processor time each\n", runs, ms / runs, cpu_ms / runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--profile")
    return profile(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  bench::TempDir root("th_bench_player");
  std::printf("%-44s %6s %8s %10s %12s %14s %10s\n", "operation", "scale", "sets", "cards", "ms",
              "cards/second", "peak KB");
  bool ok = true;
  // The demo collection (a dozen sets held) and the dense one (every set).
  for (const bench::Collection c : {bench::Collection::Demo, bench::Collection::Dense}) {
    const std::string suffix = c == bench::Collection::Dense ? ", dense" : "";
    const std::string own = "player checklist, his own range" + suffix;
    const std::string all = "player checklist, the whole catalogue" + suffix;
    ok = ok &&
         bench::each_scale<Figures>(
             root.path(), c, TH_SAMPLE_TOOL, measure, [&](int scale, const Figures& f, long peak) {
               std::printf("%-44s %6d %8d %10lld %12.2f %14.0f %10ld\n", own.c_str(), scale, f.own_sets,
                           f.own_cards, f.own_ms, static_cast<double>(f.own_cards) / (f.own_ms / 1000), peak);
               std::printf("%-44s %6d %8d %10lld %12.2f %14.0f %10ld\n", all.c_str(), scale, f.sets,
                           f.all_cards, f.all_ms, static_cast<double>(f.all_cards) / (f.all_ms / 1000), peak);
               // Records: the value records of the sets scanned and their catalogue records.
               bench::gather(own, scale, f.own_ms, static_cast<double>(f.own_cards + f.own_sets), peak, -1);
               bench::gather(all, scale, f.all_ms, static_cast<double>(f.all_cards + f.sets), peak, f.floor);
             });
  }
  return ok ? 0 : 1;
}
