// The collection summary of a catalogue a hundred times the shipped one,
// written to a report file: lines per second through the report channel.
// Headless (scripted front end); each run appends to the same file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/main_screen.h"
#include "core/settings.h"
#include "editions/edition.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/report_channel.h"
#include "reports/summary_report.h"

namespace fs = std::filesystem;

int main() {
  const int scale = 100;
  const int runs = 20;
  fs::path dir = fs::temp_directory_path() / ("th_bench_summary_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string cmd = std::string(TH_SAMPLE_TOOL) + " '" + dir.string() + "' --scale " + std::to_string(scale) +
                    " --demo >/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "could not generate the sample edition\n");
    return 1;
  }
  fs::path old = fs::current_path();
  fs::current_path(dir);

  ScriptedSession session;
  set_colours(current_edition().edition_colour, current_edition().number);
  settings.PRINTER = "FILE";
  settings.PRTFILE = "SUMMARY ";
  settings.FF = "Y";
  settings.DATADIR = "C";
  session->push_keys("Enter");  // the file name, asked by the first run only

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) write_summary(1 + i % 3);
  auto t1 = std::chrono::steady_clock::now();

  std::uintmax_t bytes = fs::file_size("SUMMARY.TXT");
  long lines = 0;
  {
    std::ifstream in("SUMMARY.TXT", std::ios::binary);
    std::string l;
    while (std::getline(in, l)) ++lines;
  }
  double seconds = std::chrono::duration<double>(t1 - t0).count();
  std::printf("%-40s %6s %10s %12s %14s\n", "operation", "scale", "lines/run", "ms per run", "lines/second");
  std::printf("%-40s %6d %10ld %12.2f %14.0f\n", "collection summary to a file", scale, lines / runs,
              seconds * 1000 / runs, lines / seconds);
  std::printf("(%ju bytes written in %d runs)\n", bytes, runs);

  fs::current_path(old);
  fs::remove_all(dir);
  return 0;
}
