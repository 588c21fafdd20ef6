// Start-up to the first complete main screen: both configuration tables read,
// the card table allocated, the main screen drawn. Headless (scripted front end).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/main_screen.h"
#include "core/start_up.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

long peak_rss_kb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

double time_start_ups(const fs::path& dir, int runs) {
  fs::path old = fs::current_path();
  fs::current_path(dir);
  std::string argv0 = (dir / "TALHNDH.EXE").string();
  char* argv[] = {argv0.data(), nullptr};
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    ScriptedSession session;
    wn_startup();
    start_up(1, argv);
  }
  auto t1 = std::chrono::steady_clock::now();
  fs::current_path(old);
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
}

}  // namespace

int main() {
  fs::path root = fs::temp_directory_path() / ("th_bench_startup_" + std::to_string(getpid()));
  std::printf("%-34s %6s %12s %12s\n", "operation", "scale", "us per run", "peak RSS KB");
  for (int scale : {1, 100}) {
    fs::path dir = root / ("scale" + std::to_string(scale));
    fs::create_directories(dir);
    std::string cmd = std::string(TH_SAMPLE_TOOL) + " '" + dir.string() + "' --scale " + std::to_string(scale) +
                      " >/dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "could not generate the sample edition\n");
      return 1;
    }
    std::ofstream(dir / "TALHNDH.EXE") << "MZ";
    double us = time_start_ups(dir, 200);
    std::printf("%-34s %6d %12.1f %12ld\n", "start-up to the first main screen", scale, us, peak_rss_kb());
  }
  fs::remove_all(root);
  return 0;
}
