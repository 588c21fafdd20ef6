// talhnd-export: writes the collection of an edition directory as CSV.
//
//   talhnd-export [--dir folder] [--edition n|sport] [--all] [--output file]
//
// --dir is the edition's program directory (default: the current one),
// --edition the edition by number (1 baseball, 2 football, 3 hockey,
// 4 basketball) or sport name (default hockey), --all adds the cards not held,
// --output writes to a file instead of standard output. The tables are only
// read, so the export may run while the program has the directory open.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "editions/edition.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "tools/export/collection_export.h"

namespace {

int usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: talhnd-export [--dir folder] [--edition n|sport] [--all] [--output file]\n"
               "Writes the cards held (with --all every card) and the personal file of an\n"
               "edition directory as CSV. Editions: 1 baseball, 2 football, 3 hockey (default),\n"
               "4 basketball.\n");
  return status;
}

const Edition* edition_named(const std::string& text) {
  for (const Edition& ed : all_editions()) {
    if (text == std::to_string(ed.number) || strcasecmp(text.c_str(), ed.sport) == 0) return &ed;
  }
  return nullptr;
}

bool write_all(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".", output;
  ExportOptions options;
  options.edition = find_edition(3);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      return usage(stdout, 0);
    } else if (a == "--all" || a == "-a") {
      options.all_cards = true;
    } else if ((a == "--dir" || a == "-d") && has_value) {
      dir = argv[++i];
    } else if ((a == "--output" || a == "-o") && has_value) {
      output = argv[++i];
    } else if ((a == "--edition" || a == "-e") && has_value) {
      options.edition = edition_named(argv[++i]);
      if (!options.edition) {
        std::fprintf(stderr, "talhnd-export: no edition '%s'\n", argv[i]);
        return 2;
      }
    } else {
      return usage(stderr, 2);
    }
  }
  // The table layer's own reports name the file and what is wrong with it.
  tbl_set_reporter([](const std::string& message) { std::fprintf(stderr, "talhnd-export: %s\n", message.c_str()); });
  // DOS names resolve against the current directory (and its dosdevices/).
  if (!change_directory(dir)) {
    std::fprintf(stderr, "talhnd-export: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  std::string csv, error;
  if (!export_collection(options, &csv, &error)) {
    std::fprintf(stderr, "talhnd-export: %s in %s\n", error.c_str(), dir.c_str());
    return 1;
  }
  if (output.empty()) {
    if (!write_all(stdout, csv)) {
      std::fprintf(stderr, "talhnd-export: cannot write the CSV: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::FILE* out = std::fopen(output.c_str(), "wb");
  bool ok = out && write_all(out, csv);
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "talhnd-export: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
