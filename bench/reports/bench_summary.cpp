// The collection summary of a catalogue a hundred times the shipped one,
// written to a report file: lines per second through the report channel.
// Headless (scripted front end); each run appends to the same file.
#include <unistd.h>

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
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/report_channel.h"
#include "reports/summary_report.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 20;

struct Figures {
  double ms_per_run = 0, floor = 0;
  long lines = 0;
  int64_t records = 0;  // catalogue records of one run
};

Figures measure(const fs::path& dir) {
  fs::current_path(dir);
  ScriptedSession session;
  bench::report_to_file("SUMMARY ");
  session->push_keys("Enter");  // the file name, asked by the first run only
  Figures f;
  f.ms_per_run = bench::time_ms([] {
                   for (int i = 0; i < kRuns; ++i) write_summary(1 + i % 3);
                 }) /
                 kRuns;
  std::ifstream in("SUMMARY.TXT", std::ios::binary);
  for (std::string l; std::getline(in, l);) ++f.lines;
  f.records = bench::dbf_shape(catalog_name()).records;
  f.floor = bench::floor_ms({{catalog_name()}});
  return f;
}

// `bench_summary --profile demo|dense SCALE RUNS`: only the summary, RUNS
// times in this process on one generated edition, for `perf record`.
int profile(const char* collection, int scale, int runs) {
  bench::TempDir root("th_bench_summary_profile");
  const fs::path dir = root.path() / "edition";
  const auto c = std::string(collection) == "dense" ? bench::Collection::Dense : bench::Collection::Demo;
  if (!bench::generate_sample(dir, scale, c, TH_SAMPLE_TOOL)) return 1;
  fs::current_path(dir);
  ScriptedSession session;
  bench::report_to_file("SUMMARY ");
  session->push_keys("Enter");
  timespec c0{}, c1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
  const double ms = bench::time_ms([&] {
    for (int i = 0; i < runs; ++i) write_summary(1 + i % 3);
  });
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
  const double cpu_ms =
      (static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e6);
  std::printf("%d runs, %.3f ms each, %.3f ms of processor time each\n", runs, ms / runs, cpu_ms / runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--profile")
    return profile(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  bench::TempDir root("th_bench_summary");
  std::printf("%-40s %6s %10s %12s %14s %10s\n", "operation", "scale", "lines/run", "ms per run",
              "lines/second", "peak KB");
  bool ok = true;
  // The demo collection (a dozen sets held) and the dense one (every set).
  for (const bench::Collection c : {bench::Collection::Demo, bench::Collection::Dense}) {
    const std::string name = c == bench::Collection::Dense ? "collection summary to a file, dense"
                                                           : "collection summary to a file";
    ok = ok &&
         bench::each_scale<Figures>(
             root.path(), c, TH_SAMPLE_TOOL, measure, [&](int scale, const Figures& f, long peak) {
               std::printf("%-40s %6d %10ld %12.2f %14.0f %10ld\n", name.c_str(), scale, f.lines / kRuns,
                           f.ms_per_run, static_cast<double>(f.lines) / (f.ms_per_run * kRuns / 1000), peak);
               bench::gather(name, scale, f.ms_per_run, static_cast<double>(f.records), peak, f.floor);
             });
  }
  return ok ? 0 : 1;
}
