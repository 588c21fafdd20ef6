// Loading and saving a set's cards: the sample edition's largest set and a
// set of 1,723 cards (the most the card table holds), per call, with the
// records and file reads each call costs, in the demo collection and the
// dense one (a third of every set's cards held). Headless (scripted front
// end). Floors: the load's, the set's value and quantity records and the name
// table read in sequence; the save's, one write of the set's quantity records
// (every card's count is changed before each save, so that it writes them all).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "cards/card_table.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/progress.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "platform/dos/file_io.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

namespace fs = std::filesystem;

namespace {

long g_preads = 0, g_pwrites = 0;
ssize_t counting_pread(int fd, void* buf, size_t count, off_t offset) {
  ++g_preads;
  return system_file_ops().pread(fd, buf, count, offset);
}
ssize_t counting_pwrite(int fd, const void* buf, size_t count, off_t offset) {
  ++g_pwrites;
  return system_file_ops().pwrite(fd, buf, count, offset);
}

void use_set(const SampleSet& s) {
  settings.work.FILENAME = s.name;
  settings.work.FIRSTCARD = static_cast<int16_t>(s.first_card);
  for (int k = 0; k < 3; ++k) {
    const SampleSegment& g = s.seg[static_cast<std::size_t>(k)];
    settings.work.VALFILE[k] = std::string(1, g.letter);
    settings.work.BEG_NO[k] = g.beg;
    settings.work.BEG_CARDS[k] = g.beg_card;
    settings.work.NO_CARDS[k] = g.count;
  }
}

// The bytes a set's load cannot avoid reading, and its save writing.
struct SetFloors {
  double load_ms = -1, save_ms = -1;
};

SetFloors set_floors(const SampleSet& s) {
  std::vector<bench::FloorFile> files{{player_table_name()}};
  uint64_t quantity_bytes = 0;
  for (const SampleSegment& g : s.seg) {
    if (g.count == 0) continue;
    files.push_back(bench::dbf_records(value_file_name(g.letter), g.beg, g.count));
    files.push_back(bench::dbf_records(quantity_name(false), g.beg_card, g.count));
    quantity_bytes += files.back().bytes;
  }
  return {bench::floor_ms(files, 5), bench::write_floor_ms(quantity_name(false), quantity_bytes)};
}

void measure(const char* label, int runs, int scale, const std::string& suffix, const SetFloors& floors) {
  double load_ms = 0, save_ms = 0;
  CardTableIo load_io, save_io;
  long load_reads = 0, save_reads = 0, save_writes = 0;
  for (int i = 0; i < runs; ++i) {
    g_preads = g_pwrites = 0;
    auto t0 = std::chrono::steady_clock::now();
    if (load_set_cards() != 0) {
      std::printf("%s: refused\n", label);
      return;
    }
    auto t1 = std::chrono::steady_clock::now();
    load_reads += g_preads;
    load_io = card_table_io;
    close_progress_window();
    // Every card's count changes, so that the save writes the whole set
    // (the floor's bytes): a save of unchanged counts writes nothing.
    for (int c = 1; c <= set_card_count(); ++c)
      card_table[c].quantity[0] = card_table[c].quantity[0] == 0 ? 1 : 0;
    g_preads = g_pwrites = 0;
    auto t2 = std::chrono::steady_clock::now();
    save_set_cards();
    auto t3 = std::chrono::steady_clock::now();
    save_reads += g_preads;
    save_writes += g_pwrites;
    save_io = card_table_io;
    close_main_header();
    load_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    save_ms += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  std::printf("| %-34s | %5d | %8.3f | %6lld | %6ld | %8.3f | %7lld | %7ld | %7ld |\n", label,
              set_card_count(), load_ms / runs, static_cast<long long>(load_io.records_read),
              load_reads / runs, save_ms / runs, static_cast<long long>(save_io.records_written),
              save_reads / runs, save_writes / runs);
  // Records: the value, name and quantity records one load reads; one save
  // (every card's count changed) writes a quantity record per card, in one
  // write for each segment, after reading the segment's records once.
  const std::string what = std::string(label).rfind("largest", 0) == 0 ? "largest sample set" : label;
  bench::gather("set load, " + what + suffix, scale, load_ms / runs,
                static_cast<double>(load_io.records_read), bench::peak_rss_kb(), floors.load_ms);
  bench::gather("set save, " + what + suffix, scale, save_ms / runs,
                static_cast<double>(save_io.records_written), bench::peak_rss_kb(), floors.save_ms);
}

// A catalogue record of its own for a set the bench makes up, so that the
// work file agrees with its catalogue record as a load requires; the
// catalogue's indexes are kept with it.
bool add_catalogue_record(const fs::path& dir, const SampleSet& s) {
  if (tbl_open((dir / catalog_name()).string()) < 0) return false;
  for (int order = 1; order <= 3; ++order)
    if (idx_open((dir / catalog_index_name(order)).string()) < 0) return false;
  tbl_go(0);
  bench::need(fld_replace(fld_ref("FILENAME"), s.name) == 0, "fld_replace");
  bench::need(fld_replace(fld_ref("FIRSTCARD"), s.first_card) == 0, "fld_replace");
  for (int k = 0; k < 3; ++k) {
    const SampleSegment& g = s.seg[static_cast<std::size_t>(k)];
    const std::string n = std::to_string(k + 1);
    bench::need(fld_replace(fld_ref("SETVALFIL" + n), std::string(1, g.letter)) == 0, "fld_replace");
    bench::need(fld_replace(fld_ref("SETBEG" + n), g.beg) == 0, "fld_replace");
    bench::need(fld_replace(fld_ref("SETBEGCRD" + n), g.beg_card) == 0, "fld_replace");
    bench::need(fld_replace(fld_ref("SETNOCARD" + n), g.count) == 0, "fld_replace");
  }
  bench::need(fld_replace(fld_ref("SETYEAR"), s.year) == 0, "fld_replace");
  bench::need(fld_replace(fld_ref("MAKER"), s.maker) == 0, "fld_replace");
  const bool ok = tbl_write(0) == 0;
  tbl_close();
  return ok;
}

}  // namespace

int run_scale(int scale, int runs, bool dense) {
  bench::TempDir tmp("bench_cards");
  const fs::path& dir = tmp.path();
  std::string why;
  SampleSources src;
  SampleEdition sample;
  SampleOptions opt;
  opt.demo = true;
  opt.dense = dense;
  opt.scale = scale;
  opt.tables_in_memory = false;
  if (!load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/hockey", &src, &why) ||
      !build_sample(src, current_edition(), opt, &sample, &why) ||
      !write_sample(sample, dir.string(), &why)) {
    std::fprintf(stderr, "sample: %s\n", why.c_str());
    return 1;
  }
  // 1,723 consecutive cards from the start of the first value table, under
  // a catalogue record of their own.
  SampleSet big;
  big.name = "Bench 1723 Cards";
  big.year = 1991;
  big.maker = "Bench";
  big.seg[0] = SampleSegment{'1', 1, 1, 1723};
  const bool have_big = !sample.value_records.empty() && sample.value_records[0] >= 1723;
  if (have_big && !add_catalogue_record(dir, big)) {
    std::fprintf(stderr, "the catalogue record of 1723 cards could not be added\n");
    return 1;
  }
  bench::write_program_files(dir);
  fs::current_path(dir);
  std::string argv0 = (dir / "TALHNDH.EXE").string();
  char* args[] = {argv0.data(), nullptr};
  ScriptedSession session;
  wn_startup();
  start_up(1, args);
  if (card_table.size < 1724) {
    card_table.entries = std::make_unique<CardEntry[]>(1724);
    card_table.size = 1724;
  }
  FileOps ops = file_ops();
  ops.pread = counting_pread;
  ops.pwrite = counting_pwrite;
  set_file_ops(ops);

  const SampleSet* largest = nullptr;
  for (const SampleSet& s : sample.catalog)
    if (s.seg[0].letter != 'C' && (!largest || s.cards() >= largest->cards())) largest = &s;
  const std::string suffix = dense ? ", dense" : "";
  use_set(*largest);
  measure(("largest: " + largest->name).c_str(), runs, scale, suffix, set_floors(*largest));

  if (!have_big) {
    std::printf("the first value table has fewer than 1723 records\n");
  } else {
    use_set(big);
    measure("1723 cards", runs, scale, suffix, set_floors(big));
  }
  reset_file_ops();
  return 0;
}

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  std::printf(
      "| set | cards | load ms | records read | preads | save ms | records written | preads | pwrites |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (bool dense : {false, true})
    for (int scale : {1, 10, 100})
      if (run_scale(scale, runs, dense) != 0) return 1;
  return 0;
}
