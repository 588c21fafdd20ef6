// What every benchmark program shares: peak memory, a generated sample
// directory, timing, the sequential-read floor and the gathered-table line.
//
// A benchmark joins the table of tools/run-benchmarks.sh by printing
//   GATHER<tab>operation<tab>scale<tab>wall ms<tab>records/s<tab>peak KB<tab>floor ms
// ("-" for a figure it does not have).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// Peak resident memory of this process so far, KB.
// A table call a benchmark cannot go on without: a failure ends the run with
// a message instead of timing work that was not done.
inline void need(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "benchmark: %s failed\n", what);
  std::exit(1);
}

inline long peak_rss_kb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

inline double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Milliseconds of one call of `fn`.
template <typename Fn>
double time_ms(Fn&& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return ms_since(t0);
}

// The fastest of `runs` calls, so that one slow moment of a shared machine
// does not count.
template <typename Fn>
double best_ms(int runs, Fn&& fn) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, time_ms(fn));
  return best;
}

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& stem) {
    path_ = fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The two program files start-up looks for in a program directory.
inline void write_program_files(const fs::path& dir) {
  for (const char* name : {"TALHNDH.EXE", "TALHND.EXE"}) std::ofstream(dir / name) << "MZ";
}

// The collection a generated edition holds: none, the demo's dozen sets, or
// the dense one (a third of the cards of every set).
enum class Collection { None, Demo, Dense };

inline const char* collection_args(Collection c) {
  return c == Collection::Dense ? " --demo dense" : c == Collection::Demo ? " --demo" : "";
}

// Writes a program directory with talhnd_sample (another process, so that its
// memory is not counted as the benchmark's) and the two program files start-up
// looks for. False when the generator failed.
inline bool generate_sample(const fs::path& dir, int scale, Collection collection, const char* tool) {
  fs::create_directories(dir);
  std::string cmd = std::string(tool) + " '" + dir.string() + "' --force --scale " + std::to_string(scale) +
                    collection_args(collection) + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "could not generate the sample edition in %s\n", dir.c_str());
    return false;
  }
  write_program_files(dir);
  // The generator's tens of megabytes reach the disk before anything is
  // timed: a run that rewrites a page the kernel is writing back waits for it.
  ::sync();
  return true;
}

inline bool generate_sample(const fs::path& dir, int scale, bool demo, const char* tool) {
  return generate_sample(dir, scale, demo ? Collection::Demo : Collection::None, tool);
}

// Best of `runs` each of an operation and of its floor (a function that
// returns its own milliseconds), timed in turns: on a shared machine the
// speed of the moment moves both alike, so their ratio is steadier than that
// of two series timed apart.
struct SideBySide {
  double op_ms = 1e300, floor_ms = 1e300;
};
template <typename Op, typename Floor>
SideBySide best_side_by_side(int runs, Op&& op, Floor&& floor) {
  SideBySide best;
  for (int i = 0; i < runs; ++i) {
    best.op_ms = std::min(best.op_ms, time_ms(op));
    best.floor_ms = std::min(best.floor_ms, floor());
  }
  return best;
}

// A file's bytes to read for the floor: all of it (UINT64_MAX) or a prefix,
// or `bytes` from `offset`.
struct FloorFile {
  std::string path;
  uint64_t bytes = UINT64_MAX;
  uint64_t offset = 0;
};

// Best of `runs` plain sequential reads of the files (256 KiB blocks, page
// cache warm): what no table reader can beat.
inline double floor_ms(const std::vector<FloorFile>& files, int runs = 3) {
  static std::vector<char> buf(256 * 1024);
  uint64_t sink = 0;
  double best = best_ms(runs, [&] {
    for (const FloorFile& f : files) {
      int fd = ::open(f.path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      if (f.offset > 0) ::lseek(fd, static_cast<off_t>(f.offset), SEEK_SET);
      for (uint64_t left = f.bytes; left > 0;) {
        ssize_t n = ::read(fd, buf.data(), std::min<uint64_t>(left, buf.size()));
        if (n <= 0) break;
        sink += static_cast<unsigned char>(buf[static_cast<size_t>(n - 1)]);
        left -= static_cast<uint64_t>(n);
      }
      ::close(fd);
    }
  });
  if (sink == 1) std::puts("");  // keeps the reads
  return best;
}

// A dBASE table's record count and sizes from its header.
struct DbfShape {
  int64_t records = 0;
  uint64_t header = 0, record_length = 0;
};
inline DbfShape dbf_shape(const std::string& path) {
  unsigned char h[12] = {};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(h), sizeof h);
  DbfShape s;
  s.records = static_cast<int64_t>(h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24);
  s.header = static_cast<uint64_t>(h[8] | h[9] << 8);
  s.record_length = static_cast<uint64_t>(h[10] | h[11] << 8);
  return s;
}

// The header and the first `records` records of a table, for the floor.
inline FloorFile dbf_prefix(const std::string& path, int64_t records) {
  DbfShape s = dbf_shape(path);
  return {path, s.header + static_cast<uint64_t>(std::max<int64_t>(records, 0)) * s.record_length};
}

// Records first..first+count-1 of a table, for the floor.
inline FloorFile dbf_records(const std::string& path, int64_t first, int64_t count) {
  DbfShape s = dbf_shape(path);
  return {path, static_cast<uint64_t>(std::max<int64_t>(count, 0)) * s.record_length,
          s.header + static_cast<uint64_t>(std::max<int64_t>(first - 1, 0)) * s.record_length};
}

// Best of `runs` single writes of `bytes` bytes into a scratch file beside
// `near`: the floor of a save that rewrites that many bytes of a table.
inline double write_floor_ms(const std::string& near, uint64_t bytes, int runs = 5) {
  const std::string scratch = near + ".floor";
  std::vector<char> data(bytes, ' ');
  int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  double best = best_ms(runs, [&] {
    if (::pwrite(fd, data.data(), data.size(), 0) < 0) std::perror(scratch.c_str());
  });
  ::close(fd);
  ::unlink(scratch.c_str());
  return best;
}

// One row of the gathered table. Negative figures print as "-".
inline void gather(const std::string& operation, int scale, double wall_ms, double records, long peak_kb,
                   double floor) {
  auto num = [](double v, int decimals) {
    if (v < 0) return std::string("-");
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return std::string(t);
  };
  const std::string rate = records > 0 && wall_ms > 0 ? num(records / (wall_ms / 1000), 0) : "-";
  std::printf("GATHER\t%s\t%s\t%s\t%s\t%s\t%s\n", operation.c_str(),
              scale > 0 ? std::to_string(scale).c_str() : "-", num(wall_ms, 3).c_str(), rate.c_str(),
              peak_kb > 0 ? std::to_string(peak_kb).c_str() : "-", num(floor, 3).c_str());
  std::fflush(stdout);
}

// Runs `fn` (returning a trivially copyable result) in a child process, so
// that its peak memory is its own and not that of earlier, larger runs.
// False when the child failed.
template <typename Result, typename Fn>
bool in_child(Fn&& fn, Result* result, long* peak_kb) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    Result r = fn();
    std::fflush(stdout);
    _exit(write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  ::close(fds[1]);
  ssize_t got = read(fds[0], result, sizeof *result);
  ::close(fds[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  *peak_kb = ru.ru_maxrss;
  return got == static_cast<ssize_t>(sizeof *result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// For scales 1, 10 and 100 of the edition `tool` generates (demo collection
// or not) in `root`: `measure(dir)` in a child process (see in_child), whose
// figures and peak memory go to `report(scale, figures, peak_kb)`. Each
// scale's edition is generated in this process, so that the generator's
// memory is not counted as the measurement's, and removed afterwards. False,
// after saying which scale, when a step failed.
template <typename Figures, typename Measure, typename Report>
bool each_scale(const fs::path& root, Collection collection, const char* tool, Measure measure,
                Report report) {
  for (int scale : {1, 10, 100}) {
    const fs::path dir = root / ("scale" + std::to_string(scale));
    Figures f{};
    long peak = 0;
    if (!generate_sample(dir, scale, collection, tool) ||
        !in_child([&] { return measure(dir); }, &f, &peak)) {
      std::fprintf(stderr, "the scale %d run failed\n", scale);
      return false;
    }
    report(scale, f, peak);
    fs::remove_all(dir);
  }
  return true;
}

template <typename Figures, typename Measure, typename Report>
bool each_scale(const fs::path& root, bool demo, const char* tool, Measure measure, Report report) {
  return each_scale<Figures>(root, demo ? Collection::Demo : Collection::None, tool, measure, report);
}

}  // namespace bench
