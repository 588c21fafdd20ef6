// talhnd-import: brings a checklist, prices or a collection in from CSV.
//
//   talhnd-import set FILE --name "SET NAME" [--year Y] [--type T] [--condition C | --base]
//   talhnd-import prices FILE [--condition C | --base]
//   talhnd-import collection FILE [--replace | --add]
//   common: [--dir folder] [--edition n|sport] [--dry-run]
#include "tools/import/import_run.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/instance_lock.h"
#include "core/money.h"
#include "core/services.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"
#include "platform/table/replace_journal.h"
#include "platform/table/table.h"
#include "tools/export/collection_place.h"
#include "tools/import/import_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: talhnd-import set FILE.csv --name \"SET NAME\" [--year YEAR] [--type TYPE] [--condition C | "
    "--base]\n"
    "       talhnd-import prices FILE.csv [--condition C | --base]\n"
    "       talhnd-import collection FILE.csv [--replace | --add]\n"
    "options for all: [--dir folder] [--edition n|sport] [--dry-run]\n"
    "Values are dollars for condition C (G, V, E, N or M; default N, near mint) or base values\n"
    "with --base. Every line is checked first; any error refuses the whole file.\n";

// Returning the status lets each caller print the usage text and exit in one step: stdout with 0
// for --help, stderr with 2 for anything the parser does not accept.
int usage(std::FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}

// Matches the edition's number written in plain decimal (so "3" matches but "03" does not) or its
// sport name in any case. The first edition in all_editions() order that matches wins, and nullptr
// means no edition matched.
const Edition* edition_named(const std::string& text) {
  for (const Edition& ed : all_editions())
    if (text == std::to_string(ed.number) || strcasecmp(text.c_str(), ed.sport) == 0) return &ed;
  return nullptr;
}

// Only one-character text can match, so an empty string or "NM" gives -1. Adding 32 to an
// uppercase ASCII letter gives its lowercase form, so both cases match. The result is the letter's
// index in kConditionLetters, from 0 to 4.
int condition_named(const std::string& text) {
  for (int k = 0; k < 5; ++k)
    if (text.size() == 1 && (text[0] == kConditionLetters[k] || text[0] == kConditionLetters[k] + 32))
      return k;
  return -1;
}

// Takes the collection's locks, as a copy of the program takes them: the
// program directory's and the data drive's. 0, or the holder's id, or -1.
pid_t take_locks(char drive) {
  // The program directory's lock is taken first. Any nonzero answer, whether a holder's id or -1,
  // is returned at once without trying the data drive.
  pid_t holder = instance_lock_take(kInstanceLockName);
  if (holder != 0) return holder;
  // When the data drive's path is not ready, only the program directory's lock is taken and 0 is
  // returned.
  const DosPath data = dos_resolve(std::string(1, drive) + ":" + kInstanceLockName);
  return data.ready ? instance_lock_take(data.host) : 0;
}

// Reads the first character of DATADIR in record 1 of the user configuration. It falls back to 'C'
// when the table cannot be opened, the field is absent, or the value is empty or starts with a
// blank.
char data_drive_setting(const Edition& /*ed*/) {
  if (tbl_open(user_config_name()) < 0) return 'C';
  tbl_go(1);
  const int f = fld_ref("DATADIR");
  const std::string t = f >= 0 ? fld_str(f) : "";
  tbl_close();
  return t.empty() || t[0] == ' ' ? 'C' : t[0];
}

// openat resolves a relative path against start_dir, which is the directory captured before
// change_directory, while an absolute path ignores it. The file is appended to bytes in 64 KiB
// pieces. It counts as read only when read() ends at end of file (0); a negative return leaves
// errno for the caller's message.
bool read_file(int start_dir, const std::string& path, std::string* bytes) {
  const int fd = ::openat(start_dir, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes->append(buf, static_cast<size_t>(n));
  const bool ok = n == 0;
  ::close(fd);
  return ok;
}

// The program's code asks the collector through the error box when a file is
// missing or cannot be written, and waits for a key. The tool has nobody to
// ask: the question ends the import instead, before anything is put in place
// (the journal's destructor removes what was staged).
struct ErrorBoxRefusal {
  std::string text;
};
// Throwing means the code that raised the box never gets an answer. The stack unwinds to the catch
// in run_import.
void refuse_at_error_box(const std::string& text) { throw ErrorBoxRefusal{text}; }

// Declared ahead so that run_import can call it, although it is defined in the later anonymous
// namespace.
int run_import_checked(int argc, char** argv);

}  // namespace

// The observer is installed for the whole run and cleared on both the normal path and the refusal
// path. After a refusal, tables left open by the interrupted code are closed before the message,
// and the status is 2.
int run_import(int argc, char** argv) {
  set_error_box_observer(refuse_at_error_box);
  try {
    const int status = run_import_checked(argc, argv);
    set_error_box_observer(nullptr);
    return status;
  } catch (const ErrorBoxRefusal& refusal) {
    set_error_box_observer(nullptr);
    tbl_close_all();
    std::fprintf(stderr, "talhnd-import: %s\ntalhnd-import: nothing was imported\n", refusal.text.c_str());
    return 2;
  }
}

namespace {

int run_import_checked(int argc, char** argv) {
  if (argc < 2) return usage(stderr, 2);
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") return usage(stdout, 0);
  if (command != "set" && command != "prices" && command != "collection") return usage(stderr, 2);
  ImportOptions o;
  std::string dir;
  // Edition number 3 is used unless --edition names another; a later --edition overrides an
  // earlier one.
  const Edition* ed = find_edition(3);
  // Kept apart from o.condition so that a clash with --base is reported after all arguments are
  // read, whichever of the two came first.
  bool named_condition = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last falls through to the final branch, which prints
    // the usage.
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") return usage(stdout, 0);
    if (a == "--dry-run" || a == "-n") {
      o.dry_run = true;
    } else if (a == "--add" && command == "collection") {
      o.add = true;
    } else if (a == "--replace" && command == "collection") {
      o.add = false;
    } else if (a == "--base" && command != "collection") {
      o.base = true;
    } else if (a == "--dir" && has_value) {
      dir = argv[++i];
    } else if (a == "--edition" && has_value) {
      ed = edition_named(argv[++i]);
      if (!ed) {
        std::fprintf(stderr, "talhnd-import: no edition '%s'\n", argv[i]);
        return 2;
      }
    } else if (a == "--condition" && has_value && command != "collection") {
      o.condition = condition_named(argv[++i]);
      named_condition = true;
      if (o.condition < 0) {
        std::fprintf(stderr, "talhnd-import: condition '%s' is none of G, V, E, N, M\n", argv[i]);
        return 2;
      }
    } else if (a == "--name" && has_value && command == "set") {
      o.set_name = argv[++i];
    } else if (a == "--year" && has_value && command == "set") {
      char* end = nullptr;
      // The whole argument must be digits within 0 to 9999. For example, "2024" gives 2024, while
      // "2024a" (*end is not '\0'), "-1" and "20245" are refused.
      const long y = std::strtol(argv[++i], &end, 10);
      if (!end || *end || y < 0 || y > 9999) {
        std::fprintf(stderr, "talhnd-import: year '%s' is not a year\n", argv[i]);
        return 2;
      }
      o.year = static_cast<int>(y);
    } else if (a == "--type" && has_value && command == "set") {
      o.type = argv[++i];
    } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
      o.file = a;
    } else {
      return usage(stderr, 2);
    }
  }
  if (o.file.empty() || (command == "set" && o.set_name.empty())) return usage(stderr, 2);
  if (named_condition && o.base) {
    std::fprintf(stderr, "talhnd-import: --condition and --base exclude each other\n");
    return 2;
  }

  // The file is read from where the collector stands, before the collection
  // directory becomes the current one.
  const int start_dir = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::string bytes;
  // The file is read from the starting directory before the collection directory is entered. If
  // reading fails, the strerror text comes from the failing open or read.
  if (!read_file(start_dir, o.file, &bytes)) {
    std::fprintf(stderr, "talhnd-import: cannot read %s: %s\n", o.file.c_str(), std::strerror(errno));
    // start_dir is -1 when "." could not be opened, and only a real descriptor is closed.
    if (start_dir >= 0) ::close(start_dir);
    return 2;
  }
  if (start_dir >= 0) ::close(start_dir);
  // Without --dir, the current directory is used if it holds a collection; otherwise
  // launcher_collection() is used. Only the second case is announced.
  if (dir.empty()) {
    dir = holds_collection(".") ? "." : launcher_collection();
    if (dir != ".") std::fprintf(stderr, "talhnd-import: working on the collection in %s\n", dir.c_str());
  }
  if (!holds_collection(dir)) {
    std::fprintf(stderr,
                 "talhnd-import: no collection in %s (no %s); name the folder that holds one with --dir\n",
                 dir.c_str(), user_config_name().c_str());
    return 2;
  }
  // Set before entering the directory, so every table message from here on goes to stderr with the
  // tool's prefix.
  tbl_set_reporter([](const std::string& m) { std::fprintf(stderr, "talhnd-import: %s\n", m.c_str()); });
  if (!change_directory(dir)) {
    std::fprintf(stderr, "talhnd-import: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return 2;
  }
  select_edition(ed->number);

  ImportContext cx;
  cx.ed = ed;
  // The collection is locked before anything is read for the change: a running
  // program or a second import would write the same tables.
  const pid_t holder = take_locks(data_drive_setting(*ed));
  // A positive holder is another process's id; -1 means the lock could not be taken at all.
  if (holder != 0) {
    if (holder > 0)
      std::fprintf(stderr, "talhnd-import: the collection is in use by process %ld\n",
                   static_cast<long>(holder));
    else
      std::fprintf(stderr, "talhnd-import: cannot lock the collection in %s\n", dir.c_str());
    return 1;
  }
  std::string why;
  // An import or program killed in the middle of a change is completed first.
  switch (complete_replace_journal(kReplaceJournalName, &why)) {
    case JournalOutcome::kCompleted:
      std::fprintf(stderr, "talhnd-import: completed the change an earlier import left unfinished\n");
      break;
    case JournalOutcome::kRolledBack:
      std::fprintf(stderr, "talhnd-import: removed what an unfinished earlier import left\n");
      break;
    // A journal that can be neither completed nor rolled back stops the run before settings or the
    // catalogue are read.
    case JournalOutcome::kFailed: std::fprintf(stderr, "talhnd-import: %s\n", why.c_str()); return 2;
    case JournalOutcome::kNone: break;
  }
  // Because of the short-circuit, the catalogue is not loaded when the settings fail, and why
  // holds the first failure's text.
  if (!load_program_settings(cx, &why) || !load_catalog(cx, &why)) {
    std::fprintf(stderr, "talhnd-import: %s\n", why.c_str());
    return 2;
  }
  // The CSV is parsed only once the collection is locked and any earlier change is settled. A
  // parse error is reported as file:line and refuses with status 1.
  const CsvInput csv = read_csv(bytes);
  if (!csv.error.empty()) {
    std::fprintf(stderr, "%s:%d: %s\ntalhnd-import: nothing was imported\n", o.file.c_str(), csv.error_line,
                 csv.error.c_str());
    return 1;
  }
  // The journal exists only from here on. Each command stages its copies through cx.journal, and
  // those copies are either committed by the command or abandoned below.
  cx.journal = std::make_unique<ReplaceJournal>(kReplaceJournalName);
  ImportOutcome outcome;
  // The command was already checked to be one of the three, so anything other than set or prices
  // is collection.
  const int status = command == "set"      ? import_set(cx, csv, o, &outcome)
                     : command == "prices" ? import_prices(cx, csv, o, &outcome)
                                           : import_collection(cx, csv, o, &outcome);
  if (status != 0) {
    cx.journal->abandon();
    // At most 100 errors are printed, followed by a count of the rest. For example, 250 errors
    // print 100 lines and then "150 more errors".
    constexpr size_t kShown = 100;
    for (size_t i = 0; i < outcome.errors.size() && i < kShown; ++i)
      std::fprintf(stderr, "%s\n", outcome.errors[i].c_str());
    if (outcome.errors.size() > kShown)
      std::fprintf(stderr, "talhnd-import: %zu more errors\n", outcome.errors.size() - kShown);
    // Only status 1 adds the closing line here; status 2 ends with the errors alone.
    if (status == 1) std::fprintf(stderr, "talhnd-import: nothing was imported\n");
    return status;
  }
  // The report goes to stdout and the errors went to stderr, so the two can be separated.
  for (const std::string& line : outcome.report) std::printf("%s\n", line.c_str());
  if (o.dry_run) std::printf("dry run: nothing was written\n");
  tbl_close_all();
  return 0;
}

}  // namespace
