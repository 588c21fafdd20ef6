// The personal file editor on a large personal file: opening it (the index
// of the current order created afresh, the first page read and drawn), a page
// change each way, a change of order, a year search and leaving (the sums and
// the totals record). Headless (scripted front end).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/screen_bench.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "personal/edit_personal_file.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;

using bench::peak_rss_kb;

using bench::one_record;
using bench::repeated;

// Lines in no order of either index: years, types and names scattered.
bool write_personal_file() {
  // The table is created and then opened, so the fld_ref lookups below resolve against it.
  if (tbl_create(personal_name(), personal_file_fields()) != 0 || tbl_open(personal_name()) < 0) return false;
  // The field handles are looked up once, outside the loop of 100,000 records.
  const int year = fld_ref("YEAR"), type = fld_ref("CARD_TYPE"), no = fld_ref("CARD_NO"),
            first = fld_ref("FNAME"), last = fld_ref("LNAME"), qty = fld_ref("QUANTITY"),
            cond = fld_ref("CONDITION"), value = fld_ref("TOT_VALUE");
  static const char* const kTypes[] = {"O-Pee-Chee", "Topps", "Upper Deck", "Score", "Pro Set", "Bowman"};
  static const char* const kNames[] = {"Gretzky", "Lemieux", "Orr",    "Howe",
                                       "Hull",    "Bossy",   "Dryden", "Esposito"};
  for (int i = 0; i < kLines; ++i) {
    // Multiplying by 2654435761 wraps around 2^32 and scatters consecutive i; separate bit slices
    // of h pick each field. For i = 1, h % 45 = 16 gives year 1966 and (h >> 8) % 6 = 1 gives
    // Topps.
    unsigned h = static_cast<unsigned>(i) * 2654435761u;
    // Positioning at 0 and then calling tbl_write(0) is the same pattern one_record uses to write
    // its one new record; here it is repeated for every line.
    tbl_go(0);
    bench::need(fld_replace(year, 1950 + static_cast<int>(h % 45)) == 0, "fld_replace");
    bench::need(fld_replace(type, kTypes[(h >> 8) % 6]) == 0, "fld_replace");
    bench::need(fld_replace(no, static_cast<int>((h >> 12) % 999)) == 0, "fld_replace");
    bench::need(fld_replace(first, "First") == 0, "fld_replace");
    // The eight names with a suffix from 0 to 99 give at most 800 distinct last names.
    bench::need(fld_replace(last, std::string(kNames[(h >> 16) % 8]) + std::to_string((h >> 20) % 100)) == 0,
                "fld_replace");
    bench::need(fld_replace(qty, static_cast<int>(h % 5)) == 0, "fld_replace");
    bench::need(fld_replace(cond, "N") == 0, "fld_replace");
    // Values run from 0 to 999.99.
    bench::need(fld_replace(value, static_cast<double>(h % 100000) / 100.0) == 0, "fld_replace");
    if (tbl_write(0) != 0) return false;
  }
  // The table is closed so that each visit's start-up opens it afresh.
  tbl_close();
  return true;
}

// The fastest of five full visits, in microseconds, each with its own start-up.
double best_visit(const std::string& script) { return bench::best_visit_us(edit_personal_file, script); }

// main prints year order after write_configs(1) and name order after write_configs(2), so PERSORT
// selects the order the editor opens in.
bool write_configs(int persort) {
  return one_record(edition_config_name(), edition_config_fields(),
                    {{"FILENAME", "1979-80 O-Pee-Chee"},
                     {"VALFILE1", "1"},
                     {"FIRSTCARD", "1"},
                     {"NO_CARDS1", "396"},
                     {"CARDSSIZE", "9000"},
                     {"CARDCSIZE", "40"},
                     {"MAXCARDS", "1724"},
                     {"YEAR", "1991"},
                     {"SORTORDER", "1"},
                     {"PERSORT", std::to_string(persort)}});
}

}  // namespace

int main() {
  bench::TempDir dir("th_bench_personal");
  bench::write_program_files(dir.path());
  // visit_us builds the program path from the current directory, so the visits run against the
  // tables here.
  fs::current_path(dir.path());
  bool ok =
      one_record(
          user_config_name(), user_config_fields(),
          {{"PRINTER", "SCRN"}, {"DATADIR", "C"}, {"FSDOLLARS", "1"}, {"PRTFILE", "REPORT"}, {"FF", "Y"}}) &&
      write_configs(1) &&
      one_record(personal_totals_name(), personal_totals_fields(),
                 {{"TOTALVALUE", "0"}, {"TOTALCARDS", "0"}});
  auto t0 = std::chrono::steady_clock::now();
  ok = ok && write_personal_file();
  auto t1 = std::chrono::steady_clock::now();
  if (!ok) {
    std::fprintf(stderr, "could not write the tables in %s\n", dir.path().c_str());
    return 1;
  }
  std::printf("personal file of %d lines written in %.0f ms\n\n", kLines,
              std::chrono::duration<double, std::milli>(t1 - t0).count());
  std::printf("%-52s %12s\n", "operation (best of 5 visits)", "ms");

  // 1,000 pages forward cover 20,000 lines; the difference to a visit without
  // them is the cost of the page changes alone.
  constexpr int kPages = 1000;
  const std::string forward = repeated("{PgDn}", kPages);
  // Pages forward and then back, so the back-paging cost is whatever this adds beyond the forward
  // script.
  const std::string back = forward + repeated("{PgUp}", kPages);

  const double open_year = best_visit("");
  // For example, a forward visit of 2,000,000 µs against an opening of 500,000 µs gives 1,500 µs
  // per page.
  const double pgdn = (best_visit(forward) - open_year) / kPages;
  // The per-page figure of the round trip still includes the forward page, so pgdn is taken off.
  const double pgup = (best_visit(back) - open_year) / kPages - pgdn;
  // Each keyed visit also pays for opening the editor, so that cost is subtracted.
  const double order = best_visit("{F6}") - open_year;
  const double search = best_visit("{F2}1972{Enter}") - open_year;
  const double leave = best_visit("{Esc}") - open_year;
  // Visits from here on open in the other order; the return value is not checked.
  write_configs(2);
  const double open_name = best_visit("");
  const double name_search = best_visit("{F2}howe{Enter}") - open_name;
  // Visit times are in microseconds, and dividing by 1000 prints milliseconds.
  std::printf("%-52s %12.2f\n", "open the editor, year order (index built, page 1)", open_year / 1000);
  std::printf("%-52s %12.2f\n", "open the editor, name order (index built, page 1)", open_name / 1000);
  std::printf("%-52s %12.3f\n", "PgDn, one page", pgdn / 1000);
  std::printf("%-52s %12.3f\n", "PgUp, one page", pgup / 1000);
  std::printf("%-52s %12.2f\n", "F6: other order (index built, page 1)", order / 1000);
  std::printf("%-52s %12.2f\n", "F2: year search to the middle of the file", search / 1000);
  std::printf("%-52s %12.2f\n", "F2: name search to the middle of the file", name_search / 1000);
  std::printf("%-52s %12.2f\n", "Esc: sums over the file and the totals record", leave / 1000);
  std::printf("\npeak RSS %ld KB\n", peak_rss_kb());
  // The floor is taken over the personal file alone and is passed with each gathered figure.
  const double floor = bench::floor_ms({{personal_name()}});
  bench::gather("personal file editor, open (100,000 lines)", -1, open_year / 1000, kLines, peak_rss_kb(),
                floor);
  bench::gather("personal file editor, F6 other order", -1, order / 1000, kLines, peak_rss_kb(), floor);
  bench::gather("personal file editor, leave (sums, totals)", -1, leave / 1000, kLines, peak_rss_kb(), floor);
  return 0;
}
