// Time to generate a sample program directory with the generator program at
// scales 1, 10 and 100 (the demo collection and the dense one), and to check
// it, with the records written per second and the generator's peak memory
// (its own process, which streams the large tables).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tools/sample/check_edition.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Runs the generator program into `dir`; its wall time and peak memory (a
// process of its own, so the figure is the generator's alone). False when it
// failed.
bool run_generator(const std::string& dir, int scale, bool dense, double* seconds, long* peak_kb) {
  const std::string scale_text = std::to_string(scale);
  std::vector<const char*> args{TH_SAMPLE_TOOL, dir.c_str(),        "--force",
                                "--scale",      scale_text.c_str(), "--demo"};
  if (dense) args.push_back("dense");
  args.push_back(nullptr);
  std::fflush(stdout);
  auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execv(TH_SAMPLE_TOOL, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  *seconds = seconds_since(t0);
  *peak_kb = ru.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main() {
  std::printf("%-6s %-6s %10s %10s %12s %10s %10s\n", "scale", "kind", "records", "write s", "records/s",
              "peak KB", "check s");
  for (bool dense : {false, true}) {
    for (int scale : {1, 10, 100}) {
      char tmpl[] = "/tmp/bench_sample_XXXXXX";
      if (!mkdtemp(tmpl)) return 1;
      double seconds = 0;
      long peak = 0;
      if (!run_generator(tmpl, scale, dense, &seconds, &peak)) {
        std::fprintf(stderr, "the scale %d generation failed\n", scale);
        return 1;
      }
      // The check in a child of its own too: it holds the tables in memory,
      // and a generator forked from a large process would count its pages.
      struct Checked {
        bool ok = false;
        int sets = 0;
        double seconds = 0;
      } r;
      long check_peak = 0;
      bench::in_child(
          [&] {
            auto t0 = std::chrono::steady_clock::now();
            const CheckResult c = check_edition(tmpl, current_edition());
            return Checked{c.ok(), c.sets, seconds_since(t0)};
          },
          &r, &check_peak);
      const double check = r.seconds;
      // Value and quantity records dominate; the small tables add a few thousand.
      const double records =
          2.0 * static_cast<double>(bench::dbf_shape(std::string(tmpl) + "/HKCARDS.DBF").records) +
          static_cast<double>(r.sets);
      std::printf("%-6d %-6s %10.0f %10.2f %12.0f %10ld %10.2f%s\n", scale, dense ? "dense" : "demo", records,
                  seconds, records / seconds, peak, check, r.ok ? "" : "  (problems found)");
      bench::gather(dense ? "sample edition: generator program, dense" : "sample edition: generator program",
                    scale, seconds * 1000, records, peak, -1);
      std::filesystem::remove_all(tmpl);
    }
  }
  return 0;
}
