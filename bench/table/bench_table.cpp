// Table read speed on a 1,000,000-record table: a sequential scan, random
// positioning, and a plain read of the same file's bytes as the floor.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/table/table.h"

namespace {

constexpr int32_t kRecords = 1000000;
constexpr int kRuns = 20;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Writes the records straight after a header made by tbl_create, then fixes the count.
bool make_table(const std::string& path) {
  if (tbl_create(path, {{"NAME", 'C', 28}, {"VALUE", 'N', 9}, {"GOOD", 'N', 1}, {"MINT", 'N', 1}}) != 0)
    return false;
  FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  std::fseek(f, -1, SEEK_END);
  char rec[64];
  for (int32_t i = 1; i <= kRecords; ++i) {
    std::snprintf(rec, sizeof rec, " card %-23d%9d%1d%1d", i, i * 7 % 100000, i % 10, i % 3);
    std::fwrite(rec, 1, 40, f);
  }
  std::fputc(0x1A, f);
  std::fseek(f, 4, SEEK_SET);
  uint8_t count[4] = {uint8_t(kRecords), uint8_t(kRecords >> 8), uint8_t(kRecords >> 16),
                      uint8_t(kRecords >> 24)};
  std::fwrite(count, 1, 4, f);
  // On disk before anything is timed: the kernel writing the 40 MB back
  // during the scan would take a core from it.
  const bool written = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

// `bench_table --profile RUNS`: only the sequential scan, RUNS times, for
// `perf record`.
int profile(const std::string& path, int runs) {
  if (tbl_open(path) < 0) return 1;
  const int value = fld_ref("VALUE");
  double sum = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run)
    for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) sum += fld_double(value);
  std::printf("%d scans, %.3f ms each (checksum %.0f)\n", runs, seconds_since(t0) * 1000 / runs, sum);
  tbl_close();
  return 0;
}

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/bench_table_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl, path = dir + "/BENCH.DBF";
  if (!make_table(path)) return 1;
  if (argc == 3 && std::string(argv[1]) == "--profile") {
    const int rc = profile(path, std::atoi(argv[2]));
    std::filesystem::remove_all(dir);
    return rc;
  }

  // Sequential scan, reading one field of each record as the program does,
  // and the floor: the same bytes read in large blocks. Best of kRuns each,
  // timed in turns, so that one slow moment of a shared machine (or the first
  // touch of the freshly written pages) counts for neither and both see the
  // machine alike.
  if (tbl_open(path) < 0) return 1;
  int value = fld_ref("VALUE");
  double sum = 0;
  int32_t seen = 0;
  std::vector<char> buf(1 << 20);
  size_t bytes = 0;
  const bench::SideBySide best = bench::best_side_by_side(
      kRuns,
      [&] {
        seen = 0;
        for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1), ++seen) sum += fld_double(value);
      },
      [&] {
        auto start = std::chrono::steady_clock::now();
        int fd = ::open(path.c_str(), O_RDONLY);
        bytes = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) bytes += static_cast<size_t>(n);
        ::close(fd);
        return seconds_since(start) * 1000;
      });
  const double scan = best.op_ms / 1000, raw = best.floor_ms / 1000;

  // Random positioning.
  std::mt19937 rng(7);
  const int kJumps = 200000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kJumps; ++i) {
    tbl_go(static_cast<int32_t>(rng() % kRecords) + 1);
    sum += fld_double(value);
  }
  double jumps = seconds_since(t0);
  tbl_close();

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("table benchmark: %d records of 40 bytes (%.1f MB), checksum %.0f\n", kRecords,
              static_cast<double>(bytes) / 1e6, sum);
  std::printf("%-34s %14s\n", "operation", "records/s");
  std::printf("%-34s %14.0f\n", "sequential scan (top + skip 1)", seen / scan);
  std::printf("%-34s %14.0f\n", "random tbl_go", kJumps / jumps);
  std::printf("%-34s %14.0f\n", "raw sequential read (floor)", (static_cast<double>(bytes) / 40.0) / raw);
  std::printf("%-34s %14ld\n", "peak RSS (KiB)", ru.ru_maxrss);
  bench::gather("table scan, top + skip 1 (1,000,000 records)", -1, scan * 1000, seen, ru.ru_maxrss,
                raw * 1000);
  bench::gather("table, random tbl_go", -1, jumps * 1000, kJumps, ru.ru_maxrss, -1);
  std::filesystem::remove_all(dir);
  return seen == kRecords ? 0 : 1;
}
