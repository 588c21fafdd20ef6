// Full-screen entry on a set of 1,723 cards (the most the card table holds)
// in two segments: loading it and drawing page 1, a typed mark committed by
// moving the cursor, a page change each way, a name search over the whole set
// and the save on Esc (every quantity record and the totals). Headless
// (scripted front end).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/screen_bench.h"
#include "cards/card_table.h"
#include "core/card_memory.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "entry/full_screen_entry.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace fs = std::filesystem;

namespace {

// With kSegment1 = 1000, segment 2 holds the other 723 cards; MAXCARDS below is 1724, one more
// than this, so cards 1..1723 fit.
constexpr int kCards = 1723;
constexpr int kSegment1 = 1000;

using bench::peak_rss_kb;

using bench::one_record;
using bench::repeated;
using Texts = std::vector<std::pair<const char*, std::string>>;

// n records, each filled by `fill(i)` for i = 1..n.
template <typename Fill>
bool many_records(const std::string& name, const std::vector<FieldSpec>& fields, int n, Fill fill) {
  if (tbl_create(name, fields) != 0 || tbl_open(name) < 0) return false;
  for (int i = 1; i <= n; ++i) {
    // Each record is started with tbl_go(0) and stored with tbl_write(0), the same pairing
    // add_catalogue_record uses for a single new record; the first failed write returns false.
    tbl_go(0);
    fill(i);
    if (tbl_write(0) != 0) return false;
  }
  tbl_close();
  return true;
}

// Segment 1 is value and quantity records 1..1000, segment 2 lies 50 records
// further on in both tables; a third of the cards are owned.
bool write_tables() {
  // Segment 2 starts at record 1000 + 51 = 1051 of both the value and the quantity table, and its
  // 723 cards run to record 1773, leaving records 1001..1050 outside the set.
  const std::string seg2_value = std::to_string(kSegment1 + 51),
                    seg2_count = std::to_string(kCards - kSegment1);
  const Texts set = {{"FILENAME", "1990-91 Big Set"},
                     {"FIRSTCARD", "1"},
                     {"SETVALFIL1", "1"},
                     {"SETBEG1", "1"},
                     {"SETBEGCRD1", "1"},
                     {"SETNOCARD1", std::to_string(kSegment1)},
                     {"SETVALFIL2", "1"},
                     {"SETBEG2", seg2_value},
                     {"SETBEGCRD2", seg2_value},
                     {"SETNOCARD2", seg2_count}};
  // The work file repeats the catalogue record's segments, so that both describe the set the same
  // way.
  Texts config = {{"FILENAME", "1990-91 Big Set"},
                  {"VALFILE1", "1"},
                  {"FIRSTCARD", "1"},
                  {"BEG_NO1", "1"},
                  {"BEG_CARDS1", "1"},
                  {"NO_CARDS1", std::to_string(kSegment1)},
                  {"VALFILE2", "1"},
                  {"BEG_NO2", seg2_value},
                  {"BEG_CARDS2", seg2_value},
                  {"NO_CARDS2", seg2_count},
                  {"CARDSSIZE", "1800"},
                  {"CARDCSIZE", "40"},
                  {"MAXCARDS", "1724"},
                  {"YEAR", "1991"},
                  {"SORTORDER", "1"},
                  {"PERSORT", "1"}};
  // 1723 + 50 = 1773 records, so the value and name tables reach the last card of segment 2.
  const int records = kCards + 50;
  return one_record(user_config_name(), user_config_fields(),
                    {{"PRINTER", "SCRN"},
                     {"DATADIR", "C"},
                     {"FSDOLLARS", "1"},
                     {"PRTFILE", "REPORT"},
                     {"FF", "Y"}}) &&
         one_record(edition_config_name(), edition_config_fields(), config) &&
         one_record(catalog_name(), set_catalog_fields(), set) &&
         many_records(
             value_file_name('1'), value_file_fields(false), records,
             [](int i) {
               bench::need(fld_replace(fld_ref("PLAYER"), static_cast<double>(i)) == 0, "fld_replace");
               // The base values run from 5 to 5004 and vary from card to card: i = 1 gives 42, i
               // = 200 gives 5 + 7400 % 5000 = 2405.
               bench::need(fld_replace(fld_ref("BASE"), static_cast<double>(5 + (i * 37) % 5000)) == 0,
                           "fld_replace");
             }) &&
         many_records(player_table_name(), player_table_fields(), records,
                      [](int i) {
                        bench::need(fld_replace(fld_ref("FNAME"), "Player") == 0, "fld_replace");
                        // Every last name is "Number" followed by the record number, and every
                        // first name is "Player", so the search for "zzz" matches none of them.
                        bench::need(fld_replace(fld_ref("LNAME"), "Number" + std::to_string(i)) == 0,
                                    "fld_replace");
                        bench::need(fld_replace(fld_ref("SCARDNO"), "    ") == 0, "fld_replace");
                      }) &&
         many_records(quantity_name(false), quantity_file_fields(), 1800, [](int i) {
           // Of the 1800 quantity records, 600 (every third) hold a near-mint count of 1 and 200
           // (every ninth) also hold a mint count of 2.
           if (i % 3 == 0) bench::need(fld_replace(fld_ref("NEAR_MINT"), 1.0) == 0, "fld_replace");
           if (i % 9 == 0) bench::need(fld_replace(fld_ref("MINT"), 2.0) == 0, "fld_replace");
         });
}

// Microseconds, as the name of best_visit_us says; the figures below divide by 1000 to print
// milliseconds.
double best_visit(const std::string& script) { return bench::best_visit_us(full_screen_entry, script); }

}  // namespace

int main() {
  bench::TempDir dir("th_bench_entry");
  bench::write_program_files(dir.path());
  // The tables are written and opened by bare names, so the working directory must be the
  // temporary folder before write_tables.
  fs::current_path(dir.path());
  if (!write_tables()) {
    std::fprintf(stderr, "could not write the tables in %s\n", dir.path().c_str());
    return 1;
  }
  std::printf("set of %d cards in two segments\n\n", kCards);
  std::printf("%-52s %12s\n", "operation (best of 5 visits)", "ms");

  // 2000 lines at 20 lines a page are a hundred pages' worth of lines.
  constexpr int kLines = 2000;  // a hundred rounds of a page
  // (1723 + 19) / 20 = 87 pages of 20 lines; 86 PgDn presses go from page 1 to the last page.
  constexpr int kPages = (kCards + 19) / 20 - 1;
  const double open = best_visit("");
  // Each figure subtracts `open`, the cost of a visit with an empty script, so that loading the
  // set and drawing page 1 is not counted again.
  const double line = (best_visit(repeated("g{Down}", kLines)) - open) / kLines;
  const double pgdn = (best_visit(repeated("{PgDn}", kPages)) - open) / kPages;
  // This visit pages down 86 times and back up 86 times; after `open` is removed, the per-page
  // PgDn cost is taken off to leave the PgUp cost.
  const double pgup =
      (best_visit(repeated("{PgDn}", kPages) + repeated("{PgUp}", kPages)) - open) / kPages - pgdn;
  const double search = best_visit("{F2}{Down}{Enter}zzz{Enter}x") - open;
  const double save = best_visit("{Esc}") - open;
  std::printf("%-52s %12.2f\n", "load the set and draw page 1", open / 1000);
  std::printf("%-52s %12.4f\n", "a mark typed, then Down (commit, redraw, move)", line / 1000);
  // `line` covers two keys, a mark and Down, and is in microseconds: line / 1000 / 2 = line / 2000
  // milliseconds per key.
  std::printf("%-52s %12.4f\n", "  per key", line / 2000);
  std::printf("%-52s %12.4f\n", "PgDn, one page (commit, 20 lines drawn)", pgdn / 1000);
  std::printf("%-52s %12.4f\n", "PgUp, one page", pgup / 1000);
  std::printf("%-52s %12.2f\n", "F2: name found nowhere (every name looked at)", search / 1000);
  std::printf("%-52s %12.2f\n", "Esc: save every card and the set's totals", save / 1000);
  // The Esc visit is the last one run, so this count is the save's; another visit placed after it
  // would change what is printed here.
  std::printf("\nrecords written by the save: %lld\n", static_cast<long long>(card_table_io.records_written));
  std::printf("peak RSS %ld KB\n", peak_rss_kb());
  // A scale or record count of -1 prints as "-" in the gathered table, and so does the -1 floor.
  bench::gather("full-screen entry: load 1,723 cards, page 1", -1, open / 1000, -1, peak_rss_kb(), -1);
  bench::gather("full-screen entry: PgDn, one page", -1, pgdn / 1000, -1, peak_rss_kb(), -1);
  // With kCards as the record count, the rate column shows names looked at per second.
  bench::gather("full-screen entry: F2 name search, whole set", -1, search / 1000, kCards, peak_rss_kb(), -1);
  bench::gather("full-screen entry: Esc, save 1,723 cards", -1, save / 1000,
                static_cast<double>(card_table_io.records_written), peak_rss_kb(), -1);
  return 0;
}
