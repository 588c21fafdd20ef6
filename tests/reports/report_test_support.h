// A program directory for report tests: a front end whose keys are only read
// when the program waits for one (unless typed ahead), a fixed clock, and the
// channel and settings of a fresh report menu visit.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "core/progress.h"
#include "editions/edition.h"
#include "program_fixture.h"
#include "reports/report_channel.h"

// Scripted keys arrive only when the program waits for one; `typeahead` keys
// at the front of the queue count as typed while the report runs, and show up
// once `polls_before_typeahead` earlier checks have found nothing waiting.
// Every key read records the screen as it stood (code page 437 rows).
class PacedFrontEnd : public ScriptedFrontEnd {
 public:
  int typeahead = 0;
  int polls_before_typeahead = 0;
  std::vector<std::vector<std::string>> snapshots;

  bool key_waiting() override {
    if (typeahead <= 0) return false;
    if (polls_before_typeahead > 0) {
      --polls_before_typeahead;
      return false;
    }
    return ScriptedFrontEnd::key_waiting();
  }
  int read_key() override {
    std::vector<std::string> rows;
    for (int r = 0; r < kScreenRows; ++r) rows.push_back(text(r));
    snapshots.push_back(rows);
    if (typeahead > 0) --typeahead;
    return ScriptedFrontEnd::read_key();
  }
  // True when some snapshot shows `needle`.
  bool ever_showed(const std::string& needle) const {
    for (const auto& s : snapshots)
      for (const auto& row : s)
        if (row.find(needle) != std::string::npos) return true;
    return false;
  }
};

inline std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The header line every test report starts with: 7 March 2005, 09:04.
inline const std::string kTestHeader =
    "03/07/05                  TALLYHOUND - HOCKEY EDITION                      09:04";

class ReportDirTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    previous_ = front_end();
    set_front_end(&fe_);
    wn_startup();
    set_colours(current_edition().edition_colour, current_edition().number);
    settings.PRINTER = "FILE";
    settings.PRTFILE = "REPORT  ";
    settings.FF = "Y";
    settings.DATADIR = "C";
    report_channel = ReportChannel{};
    set_report_clock([] {
      std::tm t{};
      t.tm_year = 105;
      t.tm_mon = 2;
      t.tm_mday = 7;
      t.tm_hour = 9;
      t.tm_min = 4;
      return t;
    });
  }
  void TearDown() override {
    set_report_clock(nullptr);
    close_progress_window();
    wn_startup();
    set_front_end(previous_);
    ProgramDirTest::TearDown();
  }
  void keys(const std::string& script) { push_script(fe_, script); }
  // A report of the header and `lines`; false when it waited for a key the
  // script did not give.
  bool run_report(const std::vector<std::string>& lines) {
    try {
      report_begin();
      for (const auto& l : lines) report_printf("%s", l.c_str());
      report_end();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  static std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("LINE " + std::to_string(i));
    return out;
  }

  PacedFrontEnd fe_;
  FrontEnd* previous_ = nullptr;
};

// The lines of a report file, without their CR LF ends.
inline std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = bytes.find("\r\n", i);
    if (j == std::string::npos) j = bytes.size();
    out.push_back(bytes.substr(i, j - i));
    i = j + 2;
  }
  return out;
}
