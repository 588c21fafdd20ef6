// A player checklist over the whole catalogue of a sample edition a hundred
// times the shipped one: the first player's range is widened to every set, so
// one report reads every value record of every set in sequence. Also one
// checklist over the player's own range, as a user would print it. Headless
// (scripted front end), written to a report file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cards/data_files.h"
#include "core/main_screen.h"
#include "core/settings.h"
#include "editions/edition.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"

namespace fs = std::filesystem;

namespace {

// Value records a scan of catalogue records first..last reads.
long long cards_in_sets(int first, int last) {
  tbl_open(catalog_name('C'));
  const int n1 = fld_ref("SETNOCARD1"), n2 = fld_ref("SETNOCARD2"), n3 = fld_ref("SETNOCARD3");
  long long cards = 0;
  for (int r = first; r <= last && tbl_go(r) == kTblOk; ++r) {
    const double c2 = fld_double(n2), c3 = fld_double(n3);
    cards += static_cast<long long>(fld_double(n1));
    if (c2 > 0) cards += static_cast<long long>(c2 + (c3 > 0 ? c3 : 0));
  }
  tbl_close();
  return cards;
}

int catalogue_records() {
  tbl_open(catalog_name('C'));
  const int n = tbl_reccount();
  tbl_close();
  return n;
}

// Marks player 1 and sets his range; returns his own range's ends.
void mark_first_player(int first, int last, int* own_first, int* own_last) {
  tbl_open(player_table_name());
  tbl_go(1);
  if (own_first) *own_first = static_cast<int>(fld_double(fld_ref("SET1")));
  if (own_last) *own_last = static_cast<int>(fld_double(fld_ref("SET2")));
  if (first > 0) {
    fld_replace(fld_ref("SET1"), first);
    fld_replace(fld_ref("SET2"), last);
  }
  fld_replace(fld_ref("PRINT"), "X");
  tbl_write(1);
  tbl_close();
}

double timed_checklist() {
  auto t0 = std::chrono::steady_clock::now();
  player_report(kPlayerChecklist);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main() {
  const int scale = 100;
  fs::path dir = fs::temp_directory_path() / ("th_bench_player_" + std::to_string(getpid()));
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
  settings.PRTFILE = "PLAYERS ";
  settings.FF = "Y";
  settings.DATADIR = "C";
  settings.VALFILE[0] = "1";
  {
    tbl_open(edition_config_name());
    settings.CARDSSIZE = fld_double(fld_ref("CARDSSIZE"));
    tbl_close();
  }
  session->push_keys("Enter");  // the file name, asked by the first run only

  int own_first = 0, own_last = 0;
  mark_first_player(0, 0, &own_first, &own_last);
  const double own_seconds = timed_checklist();
  const long long own_cards = cards_in_sets(own_first, own_last);

  const int sets = catalogue_records();
  mark_first_player(1, sets, nullptr, nullptr);
  const double all_seconds = timed_checklist();
  const long long all_cards = cards_in_sets(1, sets);

  std::printf("%-44s %6s %8s %10s %12s %14s\n", "operation", "scale", "sets", "cards", "ms", "cards/second");
  std::printf("%-44s %6d %8d %10lld %12.2f %14.0f\n", "player checklist, his own range", scale,
              own_last - own_first + 1, own_cards, own_seconds * 1000, own_cards / own_seconds);
  std::printf("%-44s %6d %8d %10lld %12.2f %14.0f\n", "player checklist, the whole catalogue", scale, sets,
              all_cards, all_seconds * 1000, all_cards / all_seconds);
  std::printf("(%ju bytes written)\n", static_cast<std::uintmax_t>(fs::file_size("PLAYERS.TXT")));

  fs::current_path(old);
  fs::remove_all(dir);
  return 0;
}
