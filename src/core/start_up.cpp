#include "core/start_up.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "core/card_memory.h"
#include "core/instance_lock.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/dos/devices.h"
#include "platform/dos/program.h"
#include "platform/table/replace_journal.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

namespace {

const char* const kUserFields[] = {"PRINTER", "DATADIR", "FSDOLLARS", "PRTFILE", "FF"};

// The segment fields of the edition configuration, segment by segment.
const char* const kValfile[3] = {"VALFILE1", "VALFILE2", "VALFILE3"};
const char* const kBegNo[3] = {"BEG_NO1", "BEG_NO2", "BEG_NO3"};
const char* const kBegCards[3] = {"BEG_CARDS1", "BEG_CARDS2", "BEG_CARDS3"};
const char* const kNoCards[3] = {"NO_CARDS1", "NO_CARDS2", "NO_CARDS3"};
const char* const kOtherFields[] = {"FILENAME", "FIRSTCARD", "PCTVAL",    "CARDSSIZE", "CARDCSIZE",
                                    "MAXCARDS", "YEAR",      "SORTORDER", "PERSORT"};

// A configuration table without one of its fields is a broken installation:
// say which field is missing and end the run as for a table that cannot be opened.
int need_field(const char* name) {
  int f = fld_ref(name);
  if (f < 0) {
    report_table_error(tbl_name() + ": the field " + name + " is missing.");
    refuse_and_end();
  }
  return f;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void find_program_directory(char** argv) {
  name_buffer = program_file_name();
  if (probe_file(name_buffer) == 0) return;
  // No drive to change to here; only the folder of the program's own path counts.
  change_directory(program_directory(argv[0]));
  if (probe_file(name_buffer) == 0) return;
  char buf[160];
  std::snprintf(buf, sizeof buf, "\nSwitch to the program directory prior to running %s.",
                name_buffer.c_str());
  dos_print(buf);
  end_run(0);
}

void load_user_config() {
  open_or_end(user_config_name());
  int f[5];
  for (int i = 0; i < 5; ++i) f[i] = need_field(kUserFields[i]);
  tbl_go(1);
  settings.PRINTER = fld_str(f[0]);
  settings.DATADIR = fld_str(f[1]);
  settings.FSDOLLARS = static_cast<float>(fld_double(f[2]));
  settings.PRTFILE = fld_str(f[3]);
  settings.FF = fld_str(f[4]);
  if (settings.DATADIR.empty() || settings.DATADIR[0] == ' ')
    settings.DATADIR = std::string(1, static_cast<char>('A' + current_drive()));
}

}  // namespace

void read_settings_record() {
  // Every field is looked up before the record is read, so a missing one is
  // reported before anything is taken from the table.
  for (int k = 0; k < 3; ++k) {
    need_field(kValfile[k]);
    need_field(kBegNo[k]);
    need_field(kBegCards[k]);
    need_field(kNoCards[k]);
  }
  for (const char* name : kOtherFields) need_field(name);
  tbl_go(1);
  auto number = [](const char* name) { return fld_double(fld_ref(name)); };
  Settings& s = settings;
  s.work.FILENAME = trim_right(fld_str(fld_ref("FILENAME")));
  s.work.FIRSTCARD = to_int16(number("FIRSTCARD"));
  for (int k = 0; k < 3; ++k) {
    s.work.VALFILE[k] = fld_str(fld_ref(kValfile[k]));
    s.work.BEG_NO[k] = number(kBegNo[k]);
    s.work.BEG_CARDS[k] = number(kBegCards[k]);
    s.work.NO_CARDS[k] = number(kNoCards[k]);
  }
  s.PCTVAL = to_int16(number("PCTVAL"));
  s.CARDSSIZE = number("CARDSSIZE");
  s.CARDCSIZE = to_int16(number("CARDCSIZE"));
  s.MAXCARDS = to_int16(number("MAXCARDS"));
  s.YEAR = to_int16(number("YEAR"));
  s.SORTORDER = to_int16(number("SORTORDER"));
  s.PERSORT = to_int16(number("PERSORT"));
  s.item_noun = item_noun_for(s.work.VALFILE[0]);
}

namespace {

void load_edition_config() {
  name_buffer = edition_config_name();
  open_or_end(name_buffer);
  read_settings_record();
}

void allocate_card_table() {
  if (settings.MAXCARDS < 2) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "MAXCARDS in %s is %d; it must lie between 2 and 32767.",
                  edition_config_name().c_str(), settings.MAXCARDS);
    report_table_error(buf);
    refuse_and_end();
  }
  card_table.entries.reset(new (std::nothrow) CardEntry[static_cast<std::size_t>(settings.MAXCARDS)]);
  if (!card_table.entries) fatal_end(FatalMessage::kNoMemory, 0);
  card_table.size = settings.MAXCARDS;
}

// A pack, record removal or index build killed before its rename leaves its
// new file beside the table; with the collection locked no other copy is
// writing one now, so what is there is a leftover. Only the new files of the
// edition's own tables and indexes go, in the program directory and on the
// data drive.
void remove_leftovers(char data_drive) {
  for (const std::string& name : table_and_index_names()) {
    tbl_remove_leftover(name);
    tbl_remove_leftover(on_data_drive(data_drive, name));
  }
}

// The terminal is gone (hang_up.h) and the screens under way have saved their
// work: the settings are stored as on leaving (the collector's own work file,
// should a walk over the sets be under way), and the run ends.
void finish_after_hang_up() {
  restore_kept_work_file();
  save_settings();
  end_run(1);
}

// A setting that does not fit its field is shown and keeps its stored value;
// the rest of the settings are still saved.
void store_text(const char* field, const std::string& value) { (void)put_field(need_field(field), value); }
void store_number(const char* field, double value) { (void)put_field(need_field(field), value); }

// A record number or card count of the work file that is not a whole number
// was refused when the set was used; stored as it is, the field's whole
// places would round it into a record number of some set, and the next run
// would read and write the collector's counts there. It is stored as -1,
// which every later use refuses as well.
void store_set_number(const char* field, double value) {
  store_number(field, value == std::floor(value) ? value : -1);
}

}  // namespace

void start_up(int /*argc*/, char** argv) {
  // Device faults are recorded by the file layer from now on (critical_error).
  tbl_set_reporter(report_table_error);
  ignore_write_signals();
  find_program_directory(argv);
  wn_boxchars(218, 191, 196, 179, 192, 217);
  load_user_config();
  // Before anything is written: a second copy on the same collection stops here.
  take_instance_locks(settings.data_drive());
  // A change of several tables that an import left unfinished is completed
  // (or undone) before any table is read, so the run sees all of it or none.
  if (std::string why; complete_replace_journal(kReplaceJournalName, &why) == JournalOutcome::kFailed) {
    report_table_error(why);
    refuse_and_end();
  }
  remove_leftovers(settings.data_drive());
  load_edition_config();
  allocate_card_table();
  tbl_close_all();
  // From here on the settings in memory are whole: a lost terminal stores them.
  set_hang_up_finish(finish_after_hang_up);
  draw_main_screen();
}

void save_settings() {
  close_main_header();
  wn_close(status_line);
  status_line = nullptr;

  wait_for_file(user_config_name());
  open_or_end(user_config_name());
  tbl_go(1);
  store_text("PRINTER", settings.PRINTER);
  store_text("DATADIR", settings.DATADIR);
  store_number("FSDOLLARS", settings.FSDOLLARS);
  store_text("PRTFILE", settings.PRTFILE);
  store_text("FF", settings.FF);
  write_with_retry(1);

  open_or_end(edition_config_name());
  const Settings& s = settings;
  store_text("FILENAME", s.work.FILENAME);
  store_number("FIRSTCARD", s.work.FIRSTCARD);
  for (int k = 0; k < 3; ++k) {
    store_text(kValfile[k], s.work.VALFILE[k]);
    store_set_number(kBegNo[k], s.work.BEG_NO[k]);
    store_set_number(kBegCards[k], s.work.BEG_CARDS[k]);
    store_set_number(kNoCards[k], s.work.NO_CARDS[k]);
  }
  store_number("PCTVAL", s.PCTVAL);
  store_number("CARDSSIZE", s.CARDSSIZE);
  store_number("CARDCSIZE", s.CARDCSIZE);
  store_number("MAXCARDS", s.MAXCARDS);
  store_number("YEAR", s.YEAR);
  store_number("SORTORDER", s.SORTORDER);
  store_number("PERSORT", s.PERSORT);
  write_with_retry(1);

  card_table.entries.reset();
  card_table.size = 0;
  tbl_close_all();
}
