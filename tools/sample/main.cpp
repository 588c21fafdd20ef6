// talhnd_sample: writes a ready program directory with a sample edition.
//
//   talhnd_sample <dir> [--scale k] [--demo [dense]] [--edition n] [--data folder] [--force]
//   talhnd_sample <dir> --check [--edition n]
//
// --scale multiplies the catalogue for benchmarks, --demo fills a collection
// (--demo dense: a third of the cards of every set),
// --edition picks the edition whose file names are used (default: this
// build's), --data the folder holding the sport folders. A directory that
// already holds a catalogue is left alone unless --force is given, so a
// collector's tables are never overwritten by accident. --check verifies an
// existing directory instead and lists what the program could not rely on.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tools/sample/check_edition.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

#ifndef TH_SAMPLE_DATA_DIR
#define TH_SAMPLE_DATA_DIR "data"
#endif

namespace {

const char kUsage[] =
    "usage: talhnd_sample <dir> [--scale k] [--demo [dense]] [--edition n] [--data folder] [--force]\n"
    "       talhnd_sample <dir> --check [--edition n]\n";

// A wrong command line: the usage on standard error, status 2.
int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Asked for: the usage and what the options do, on standard output.
int help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "Writes a ready program directory with the sample edition's tables into <dir>.\n"
      "  --scale k      the catalogue k times over (for benchmarks)\n"
      "  --demo         a sample collection: cards held and a personal file\n"
      "  --demo dense   a collection holding a third of the cards of every set\n"
      "  --edition n    1 baseball, 2 football, 3 hockey, 4 basketball (default: this build's)\n"
      "  --data folder  the folder holding the sports' source lists\n"
      "  --force        replace a collection already in <dir>\n"
      "  --check        check an existing directory and list what the program could not rely on\n",
      stdout);
  return 0;
}

bool parse_int(const char* text, int* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -1000000 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, data = TH_SAMPLE_DATA_DIR;
  SampleOptions opt;
  const Edition* ed = &current_edition();
  bool force = false, check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    int n = 0;
    if (a == "--help" || a == "-h") {
      return help();
    } else if (a == "--demo") {
      opt.demo = true;
      if (i + 1 < argc && std::string(argv[i + 1]) == "dense") {
        opt.dense = true;
        ++i;
      }
    } else if (a == "--force") {
      force = true;
    } else if (a == "--check") {
      check = true;
    } else if (a == "--scale" && i + 1 < argc && parse_int(argv[i + 1], &n)) {
      opt.scale = n;
      ++i;
    } else if (a == "--edition" && i + 1 < argc && parse_int(argv[i + 1], &n) && find_edition(n)) {
      ed = find_edition(n);
      ++i;
    } else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      return usage();
    }
  }
  if (dir.empty()) return usage();
  // The shipped tables carry the edition's release date (1 October 1991), so
  // the same arguments give identical files byte for byte.
  if (!std::getenv("SOURCE_DATE_EPOCH")) ::setenv("SOURCE_DATE_EPOCH", "686275200", 1);
  if (check) {
    auto started = std::chrono::steady_clock::now();
    CheckResult r = check_edition(
        dir, *ed, {std::filesystem::exists("/usr/bin/index_dump") ? "/usr/bin/index_dump" : ""});
    for (const std::string& p : r.problems) std::printf("%s\n", p.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d sets, %lld cards, %d players, %zu problems, checked in %.2f s\n", dir.c_str(), r.sets,
                static_cast<long long>(r.cards), r.players, r.problems.size(), seconds);
    return r.ok() ? 0 : 1;
  }

  namespace fs = std::filesystem;
  auto started = std::chrono::steady_clock::now();
  // Sports without lists of their own get the hockey lists under their own file names.
  std::string sport = data + "/" + ed->sport;
  if (!fs::is_directory(sport)) sport = data + "/hockey";
  SampleSources src;
  std::string error;
  if (!load_sample_sources(sport, &src, &error)) {
    std::fprintf(stderr, "talhnd_sample: %s\n", error.c_str());
    return 1;
  }
  SampleEdition e;
  // The large tables are streamed from the cards as they are written: the
  // memory stays that of the catalogue whatever the scale.
  opt.tables_in_memory = false;
  if (!build_sample(src, *ed, opt, &e, &error)) {
    std::fprintf(stderr, "talhnd_sample: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) {
    std::fprintf(stderr, "talhnd_sample: %s is not a directory and cannot be made one\n", dir.c_str());
    return 1;
  }
  if (!force && (fs::exists(fs::path(dir) / catalog_name(*ed)) ||
                 fs::exists(fs::path(dir) / quantity_name(false, *ed)))) {
    std::fprintf(stderr, "talhnd_sample: %s already holds a collection; give --force to replace it\n",
                 dir.c_str());
    return 1;
  }
  if (!write_sample(e, dir, &error)) {
    std::fprintf(stderr, "talhnd_sample: %s\n", error.c_str());
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %zu sets, %zu cards, %zu names, %s, written in %.2f s\n", dir.c_str(), e.catalog.size(),
              static_cast<size_t>(e.quantity_records), e.players.size(),
              opt.dense  ? "dense collection"
              : opt.demo ? "sample collection"
                         : "empty collection",
              seconds);
  return 0;
}
