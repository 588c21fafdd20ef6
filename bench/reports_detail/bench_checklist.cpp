// The checklist of a 1,723-card set (the most the card table of a shipped
// configuration holds) written to a report file: lines per second, the card
// loading included. Headless (scripted front end); each run appends to the
// same file.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/screen_bench.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/settings.h"
#include "editions/edition.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/detail_reports.h"
#include "reports/report_channel.h"

namespace fs = std::filesystem;

int main() {
  const int cards = 1723;
  const int runs = 20;
  bench::TempDir dir("th_bench_checklist");
  if (!bench::generate_sample(dir.path(), 1, true, TH_SAMPLE_TOOL)) return 1;
  fs::current_path(dir.path());

  ScriptedSession session;
  bench::report_to_file("CHECK   ");
  // One set over the first 1,723 value and quantity records of the demo
  // collection: real names, values and counts.
  settings.work.FILENAME = "BENCHMARK SET";
  settings.work.FIRSTCARD = 1;
  settings.work.VALFILE[0] = "1";
  settings.work.BEG_NO[0] = 1;
  settings.work.BEG_CARDS[0] = 1;
  settings.work.NO_CARDS[0] = cards;
  settings.item_noun = "CARD";
  settings.MAXCARDS = cards + 1;
  card_table.entries = std::make_unique<CardEntry[]>(static_cast<std::size_t>(settings.MAXCARDS));
  card_table.size = settings.MAXCARDS;
  session->push_keys("Enter");  // the file name, asked by the first run only

  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) detail_report(kChecklist);
  auto t1 = std::chrono::steady_clock::now();

  std::uintmax_t bytes = fs::file_size("CHECK.TXT");
  long lines = 0;
  {
    std::ifstream in("CHECK.TXT", std::ios::binary);
    std::string l;
    while (std::getline(in, l)) ++lines;
  }
  double seconds = std::chrono::duration<double>(t1 - t0).count();
  std::printf("%-40s %6s %10s %12s %14s\n", "operation", "cards", "lines/run", "ms per run", "lines/second");
  std::printf("%-40s %6d %10ld %12.2f %14.0f\n", "checklist to a file (loading included)", cards,
              lines / runs, seconds * 1000 / runs, static_cast<double>(lines) / seconds);
  std::printf("(%ju bytes written in %d runs)\n", bytes, runs);
  // Records: the value, name and quantity records of each card.
  bench::gather("checklist of 1,723 cards to a file", -1, seconds * 1000 / runs, 3.0 * cards,
                bench::peak_rss_kb(), -1);

  return 0;
}
