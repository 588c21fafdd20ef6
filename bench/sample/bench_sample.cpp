// Time to generate a sample program directory at scales 1, 10 and 100, and to
// check it, with the records written per second and the peak memory so far.
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "tools/sample/check_edition.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  SampleSources src;
  std::string error;
  if (!load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/hockey", &src, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%-6s %10s %10s %10s %12s %10s\n", "scale", "records", "build s", "write s", "records/s", "check s");
  for (int scale : {1, 10, 100}) {
    char tmpl[] = "/tmp/bench_sample_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    auto t0 = std::chrono::steady_clock::now();
    SampleEdition e;
    if (!build_sample(src, current_edition(), {scale, true}, &e, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double build = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    if (!write_sample(e, tmpl, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double write = seconds_since(t0);
    // Value and quantity records dominate; the small tables add a few thousand.
    double records = 2.0 * static_cast<double>(e.quantities.size()) + static_cast<double>(e.catalog.size());
    t0 = std::chrono::steady_clock::now();
    CheckResult r = check_edition(tmpl, current_edition());
    double check = seconds_since(t0);
    std::printf("%-6d %10.0f %10.2f %10.2f %12.0f %10.2f%s\n", scale, records, build, write, records / write, check,
                r.ok() ? "" : "  (problems found)");
    bench::gather("sample edition: build and write", scale, (build + write) * 1000, records, bench::peak_rss_kb(), -1);
    std::filesystem::remove_all(tmpl);
  }
  std::printf("peak memory: %ld KB\n", peak_kb());
  return 0;
}
