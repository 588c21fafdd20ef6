// What the benchmarks of screens and reports share: the program's settings
// for a report to a file, tables of a record or two written directly, and the
// time of visits to a screen.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/main_screen.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"

namespace bench {

// The colours and settings of a report to the file `prtfile` (8 characters,
// blank padded) with a form feed, on drive C.
inline void report_to_file(const char* prtfile) {
  set_colours(current_edition().edition_colour, current_edition().number);
  settings.PRINTER = "FILE";
  settings.PRTFILE = prtfile;
  settings.FF = "Y";
  settings.DATADIR = "C";
}

// Microseconds of one visit to `screen` in the current program directory,
// after start-up: the visit ends when the screen returns or the script's keys
// run out.
inline double visit_us(void (*screen)(), const std::string& script) {
  ScriptedSession session;
  session.fe().push_script(script);
  std::string argv0 = (std::filesystem::current_path() / "TALHNDH.EXE").string();
  char* argv[] = {argv0.data(), nullptr};
  start_up(1, argv);
  auto t0 = std::chrono::steady_clock::now();
  try {
    screen();
  } catch (const ScriptExhausted&) {}
  auto t1 = std::chrono::steady_clock::now();
  tbl_close_all();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// The fastest of five visits, so that one slow moment of the machine does not count.
inline double best_visit_us(void (*screen)(), const std::string& script) {
  double best = 1e300;
  for (int i = 0; i < 5; ++i) best = std::min(best, visit_us(screen, script));
  return best;
}

// A script of `keys` said `times` times over.
inline std::string repeated(const std::string& keys, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += keys;
  return s;
}

// A new table of one record holding the texts given (numbers for numeric
// fields). False when it cannot be written.
inline bool one_record(const std::string& name, const std::vector<FieldSpec>& fields,
                       const std::vector<std::pair<const char*, std::string>>& texts) {
  if (tbl_create(name, fields) != 0 || tbl_open(name) < 0) return false;
  tbl_go(0);
  for (const auto& [field, text] : texts) {
    int f = fld_ref(field);
    if (fld_type(f) == 'N')
      bench::need(fld_replace(f, std::stod(text)) == 0, "fld_replace");
    else
      bench::need(fld_replace(f, text) == 0, "fld_replace");
  }
  int r = tbl_write(0);
  tbl_close();
  return r == 0;
}

}  // namespace bench
