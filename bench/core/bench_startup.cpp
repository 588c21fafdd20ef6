// Start-up to the first complete main screen: both configuration tables read,
// the card table allocated, the main screen drawn. Headless (scripted front
// end). Each scale runs in a child process so that its peak memory is its own.
#include <string>

#include "bench/bench_support.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kRuns = 200;

struct Figures {
  double ms_per_run = 0, floor = 0;
};

Figures measure(const bench::fs::path& dir) {
  bench::fs::current_path(dir);
  std::string argv0 = (dir / "TALHNDH.EXE").string();
  char* argv[] = {argv0.data(), nullptr};
  Figures f;
  f.ms_per_run = bench::time_ms([&] {
                   for (int i = 0; i < kRuns; ++i) {
                     ScriptedSession session;
                     wn_startup();
                     start_up(1, argv);
                   }
                 }) /
                 kRuns;
  f.floor = bench::floor_ms({{user_config_name()}, {edition_config_name()}});
  return f;
}

}  // namespace

int main() {
  bench::TempDir root("th_bench_startup");
  std::printf("%-34s %6s %12s %12s %10s\n", "operation", "scale", "us per run", "peak RSS KB", "floor us");
  const bool ok = bench::each_scale<Figures>(
      root.path(), false, TH_SAMPLE_TOOL, measure, [](int scale, const Figures& f, long peak) {
        std::printf("%-34s %6d %12.1f %12ld %10.1f\n", "start-up to the first main screen", scale,
                    f.ms_per_run * 1000, peak, f.floor * 1000);
        // Records: the two configuration tables' one record each.
        bench::gather("start-up to the first main screen", scale, f.ms_per_run, 2, peak, f.floor);
      });
  return ok ? 0 : 1;
}
