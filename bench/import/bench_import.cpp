// talhnd-import over a catalogue scaled a hundredfold (with the demo
// collection): a price list of 100,000 lines, and a checklist of 1,000 cards
// added as a set. Each beside its floor: the tables the import touches read
// whole, written whole beside and synced, as the import's copies are (its
// journal puts each changed table in place as a whole new file).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tools/import/import_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScale = 100;
constexpr int kRuns = 3;
// A hundred thousand lines need a catalogue scaled 100 times; write_price_list fails if the
// catalogue gives fewer cards.
constexpr int kPriceLines = 100000;
constexpr int kChecklistCards = 1000;

// A price list over the regular sets, card after card, set after set.
bool write_price_list(const fs::path& dir, const fs::path& out) {
  const fs::path here = fs::current_path();
  // The catalogue is opened by its bare name, so the edition directory must be current; the
  // previous directory is restored afterwards.
  fs::current_path(dir);
  std::ofstream csv(out);
  csv << "Set,Card,Value\n";
  int lines = 0;
  if (tbl_open(catalog_name()) < 0) return false;
  const int name = fld_ref("FILENAME"), first = fld_ref("FIRSTCARD"), valfil = fld_ref("SETVALFIL1");
  const int counts[3] = {fld_ref("SETNOCARD1"), fld_ref("SETNOCARD2"), fld_ref("SETNOCARD3")};
  for (int rc = tbl_go(1); rc == kTblOk && lines < kPriceLines; rc = tbl_skip(1)) {
    // Sets whose first value file letter is 'C' get no price lines.
    if (fld_str(valfil)[0] == 'C') continue;
    std::string set = fld_str(name);
    // Trailing spaces of the fixed-width field are trimmed, so that the CSV names the set as it is
    // shown.
    set.erase(set.find_last_not_of(' ') + 1);
    // Segment 2 counts only when it has cards, and segment 3 only when segments 2 and 3 both have
    // cards: counts 300, 0, 50 give n = 300.
    const int n = static_cast<int>(
        fld_double(counts[0]) + (fld_double(counts[1]) > 0 ? fld_double(counts[1]) : 0) +
        (fld_double(counts[1]) > 0 && fld_double(counts[2]) > 0 ? fld_double(counts[2]) : 0));
    const int from = static_cast<int>(fld_double(first));
    for (int c = 0; c < n && lines < kPriceLines; ++c, ++lines)
      csv << '"' << set << "\"," << from + c << "," << (lines % 900) / 100 << "." << lines % 100 << "\n";
  }
  tbl_close();
  fs::current_path(here);
  return lines == kPriceLines;
}

void write_checklist(const fs::path& out) {
  std::ofstream csv(out);
  csv << "Card #,Player,Value\n";
  for (int c = 1; c <= kChecklistCards; ++c)
    csv << c << ",First" << c << " Last" << c << "," << c % 40 << ".50\n";
}

// Best of kRuns imports, each on a fresh copy of the edition (the copy untimed).
double time_import(const fs::path& edition, const fs::path& work, std::vector<std::string> args) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    fs::remove_all(work);
    fs::copy(edition, work, fs::copy_options::recursive);
    ::sync();
    std::vector<std::string> full = {"talhnd-import"};
    full.insert(full.end(), args.begin(), args.end());
    full.insert(full.end(), {"--dir", work.string()});
    long peak = 0;
    double ms = -1;
    bench::in_child(
        [&] {
          // Only the child's standard output goes to /dev/null, so the import's own printing is
          // kept out of the benchmark's output.
          const int null = ::open("/dev/null", O_WRONLY);
          ::dup2(null, 1);
          std::vector<char*> argv;
          for (std::string& a : full) argv.push_back(a.data());
          argv.push_back(nullptr);
          int status = 1;
          const double t =
              bench::time_ms([&] { status = run_import(static_cast<int>(full.size()), argv.data()); });
          // A failed import reports -1, and in time_import any single failed run makes the whole
          // result -1.
          return status == 0 ? t : -1.0;
        },
        &ms, &peak);
    if (ms < 0) return -1;
    best = std::min(best, ms);
  }
  return best;
}

// The floor: each file read whole, written whole beside it and synced.
double rewrite_floor_ms(const fs::path& dir, const std::vector<std::string>& names) {
  std::vector<char> bytes;
  return bench::best_ms(kRuns, [&] {
    for (const std::string& n : names) {
      const fs::path from = dir / n, to = dir / (n + ".floor");
      const int in = ::open(from.c_str(), O_RDONLY);
      if (in < 0) continue;
      // The buffer is reused across files and runs, resized to each file; the loop keeps reading
      // after short reads until the file is in.
      bytes.resize(static_cast<size_t>(fs::file_size(from)));
      size_t got = 0;
      for (ssize_t r; got < bytes.size() && (r = ::read(in, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<size_t>(r);
      ::close(in);
      const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (::write(out, bytes.data(), got) != static_cast<ssize_t>(got))
        std::fprintf(stderr, "floor write short\n");
      ::fsync(out);
      ::close(out);
      fs::remove(to);
    }
  });
}

}  // namespace

int main() {
  bench::TempDir root("th_bench_import");
  const fs::path edition = root.path() / "edition";
  if (!bench::generate_sample(edition, kScale, true, TH_SAMPLE_TOOL)) return 1;
  const fs::path prices = root.path() / "prices.csv", checklist = root.path() / "checklist.csv";
  if (!write_price_list(edition, prices)) {
    std::fprintf(stderr, "could not write the price list\n");
    return 1;
  }
  write_checklist(checklist);
  const fs::path work = root.path() / "work";

  const double price_ms = time_import(edition, work, {"prices", prices.string()});
  // The floors read the generated edition, not the work copy the imports changed; each list names
  // the tables its import rewrites.
  const double price_floor =
      rewrite_floor_ms(edition, {catalog_name(), value_file_name('1'), quantity_name(false),
                                 quantity_name(true), personal_name(), personal_totals_name()});
  const double set_ms = time_import(edition, work, {"set", checklist.string(), "--name", "2024-25 Bench"});
  const double set_floor = rewrite_floor_ms(
      edition, {catalog_name(), catalog_index_name(1), catalog_index_name(2), catalog_index_name(3),
                value_file_name('1'), player_table_name(), edition_config_name(), quantity_name(false)});
  // Both imports run before this check, so a failure in the first still costs the second's run.
  if (price_ms < 0 || set_ms < 0) {
    std::fprintf(stderr, "an import failed\n");
    return 1;
  }
  std::printf("%-44s %10s %10s %8s\n", "import (scale 100, demo collection)", "wall ms", "floor ms", "ratio");
  std::printf("%-44s %10.1f %10.1f %8.2f\n", "prices: 100,000 lines, totals recomputed", price_ms,
              price_floor, price_ms / price_floor);
  std::printf("%-44s %10.1f %10.1f %8.2f\n", "set: a 1,000-card checklist", set_ms, set_floor,
              set_ms / set_floor);
  // Peak memory is not measured here and prints as "-"; the rate column shows lines or cards per
  // second.
  bench::gather("import prices (100,000 lines)", kScale, price_ms, kPriceLines, -1, price_floor);
  bench::gather("import set (1,000 cards)", kScale, set_ms, kChecklistCards, -1, set_floor);
  return 0;
}
