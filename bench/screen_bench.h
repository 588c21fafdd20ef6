// What the benchmarks of screens and reports share: the program's settings
// for a report to a file, and the time of one visit to a screen.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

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
  } catch (const ScriptExhausted&) {
  }
  auto t1 = std::chrono::steady_clock::now();
  tbl_close_all();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

}  // namespace bench
