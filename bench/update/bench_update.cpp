// Update All Data Files on generated demo editions at scales 1, 10 and 100,
// headless (scripted front end). Each scale runs in a child process so that
// its peak resident memory is its own. Beside the wall time stands the floor:
// the same bytes read with plain sequential reads (the whole catalogue,
// quantity tables and personal file, and as much of the value tables as the
// update read).
//
// Prints its own table, and one "GATHER" line per scale for the gathered
// table of tools/run-benchmarks.sh:
//   GATHER<tab>operation<tab>scale<tab>wall ms<tab>records/s<tab>peak KB<tab>floor ms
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

#include "cards/data_files.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "maintenance/update_all_data_files.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;

struct Figures {
  double wall_ms = 0;    // best run
  double floor_ms = 0;   // best sequential read of the same bytes
  double records = 0;    // records read by one run
  double sets = 0;
};

// Reads `bytes` of a file from its start in 256 KiB blocks.
void read_prefix(const std::string& name, uint64_t bytes, uint64_t* sink) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) return;
  static std::vector<char> buf(256 * 1024);
  uint64_t left = bytes;
  while (left > 0) {
    ssize_t n = ::read(fd, buf.data(), std::min<uint64_t>(left, buf.size()));
    if (n <= 0) break;
    *sink += static_cast<unsigned char>(buf[static_cast<size_t>(n - 1)]);
    left -= static_cast<uint64_t>(n);
  }
  ::close(fd);
}

uint64_t header_bytes(const std::string& name, uint64_t* record_len) {
  unsigned char h[12] = {};
  std::ifstream(name, std::ios::binary).read(reinterpret_cast<char*>(h), sizeof h);
  *record_len = static_cast<uint64_t>(h[10] | h[11] << 8);
  return static_cast<uint64_t>(h[8] | h[9] << 8);
}

// The floor: the whole catalogue, quantity tables and personal file, and the
// value tables' header and records up to as many bytes as the update read of
// them (the owned sets' segments).
double floor_ms(int64_t value_records) {
  const std::string whole[] = {catalog_name(), quantity_name(false), quantity_name(true), personal_name(),
                               personal_totals_name()};
  uint64_t value_len = 0;
  uint64_t value_head = header_bytes(value_file_name('1'), &value_len);
  double best = 1e300;
  uint64_t sink = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    for (const std::string& f : whole) read_prefix(f, UINT64_MAX, &sink);
    read_prefix(value_file_name('1'), value_head + static_cast<uint64_t>(value_records) * value_len, &sink);
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  if (sink == 1) std::puts("");  // keeps the reads
  return best;
}

// In the parent, so that the generator's memory is not counted as the update's.
bool generate(const fs::path& dir, int scale) {
  fs::create_directories(dir);
  std::string cmd = std::string(TH_SAMPLE_TOOL) + " '" + dir.string() + "' --scale " + std::to_string(scale) +
                    " --demo >/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ofstream(dir / "TALHNDH.EXE") << "MZ";
  return true;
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
  f.wall_ms = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    update_all_data_files();
    auto t1 = std::chrono::steady_clock::now();
    f.wall_ms = std::min(f.wall_ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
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
  fs::path root = fs::temp_directory_path() / ("th_bench_update_" + std::to_string(getpid()));
  std::printf("%-28s %6s %8s %10s %12s %10s %10s %7s\n", "operation", "scale", "sets", "wall ms", "records/s",
              "peak KB", "floor ms", "x floor");
  std::vector<std::string> gathered;
  for (int scale : {1, 10, 100}) {
    const fs::path dir = root / ("scale" + std::to_string(scale));
    if (!generate(dir, scale)) {
      std::fprintf(stderr, "could not generate the sample edition\n");
      return 1;
    }
    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      ::close(fds[0]);
      Figures f = measure(dir);
      if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
      _exit(0);
    }
    ::close(fds[1]);
    Figures f;
    ssize_t got = read(fds[0], &f, sizeof f);
    ::close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "the scale %d run failed\n", scale);
      return 1;
    }
    double per_second = f.records / (f.wall_ms / 1000);
    std::printf("%-28s %6d %8.0f %10.2f %12.0f %10ld %10.2f %7.2f\n", "update all data files", scale, f.sets,
                f.wall_ms, per_second, ru.ru_maxrss, f.floor_ms, f.wall_ms / f.floor_ms);
    char line[256];
    std::snprintf(line, sizeof line, "GATHER\tupdate all data files\t%d\t%.2f\t%.0f\t%ld\t%.2f", scale, f.wall_ms,
                  per_second, ru.ru_maxrss, f.floor_ms);
    gathered.push_back(line);
    fs::remove_all(dir);
  }
  for (const std::string& g : gathered) std::puts(g.c_str());
  fs::remove_all(root);
  return 0;
}
