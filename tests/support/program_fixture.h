// A small program directory and a scripted screen for the start-up and menu tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "table_records.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

// Thrown by the exit hook, so that a run's end unwinds back into the test.
struct ProgramExit {
  int status;
};
// Thrown by the replace hook: the control program would now run.
struct ControlStarted {
  std::string path;
};

// Pushes a script of keys: key names (Enter, Down, F2 ...) and single characters typed.
inline void push_script(ScriptedFrontEnd& fe, const std::string& script) {
  std::size_t i = 0;
  while (i < script.size()) {
    std::size_t j = script.find(' ', i);
    if (j == std::string::npos) j = script.size();
    std::string token = script.substr(i, j - i);
    if (token.size() == 1)
      fe.push_text(token);
    else if (!token.empty())
      fe.push_keys(token);
    i = j + 1;
  }
}

// Reads record 1 of a table: every field as text (numbers as stored).
inline Record read_record(const std::string& name) {
  Record r;
  int ref = tbl_open(name);
  if (ref < 0) return r;
  tbl_go(1);
  for (int f = 0; f < fld_count(); ++f) r[fld_name(f)] = fld_str(f);
  tbl_close();
  return r;
}

inline Record default_user_config() {
  return {{"PRINTER", "SCRN"}, {"DATADIR", " "}, {"FSDOLLARS", "1.00"}, {"PRTFILE", "REPORT"}, {"FF", "Y"}};
}

inline Record default_edition_config() {
  return {{"FILENAME", "1979-80 O-Pee-Chee"},
          {"VALFILE1", "1"},
          {"FIRSTCARD", "1"},
          {"BEG_NO1", "1"},
          {"BEG_CARDS1", "1"},
          {"NO_CARDS1", "396"},
          {"VALFILE2", " "},
          {"BEG_NO2", "0"},
          {"BEG_CARDS2", "0"},
          {"NO_CARDS2", "0"},
          {"VALFILE3", " "},
          {"BEG_NO3", "0"},
          {"BEG_CARDS3", "0"},
          {"NO_CARDS3", "0"},
          {"PCTVAL", "50"},
          {"CARDSSIZE", "9000"},
          {"CARDCSIZE", "40"},
          {"MAXCARDS", "1724"},
          {"YEAR", "1991"},
          {"SORTORDER", "1"},
          {"PERSORT", "1"}};
}

// Writes the sample edition (hockey lists) into `dir`; false with the reason in *error.
inline bool make_sample(const std::string& dir, int scale = 1, bool demo = false,
                        std::string* error = nullptr, const Edition& ed = current_edition()) {
  std::string why;
  SampleSources src;
  SampleEdition sample;
  SampleOptions opt;
  opt.scale = scale;
  opt.demo = demo;
  bool ok = load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/hockey", &src, &why) &&
            build_sample(src, ed, opt, &sample, &why) && write_sample(sample, dir, &why);
  if (error) *error = why;
  return ok;
}

// One line of the personal file, as a test writes it.
struct PersonalLine {
  int year;
  std::string card_type;
  int card_no;
  std::string first, last;
  int quantity;
  std::string condition;
  double value;
  bool marked = false;
};

// Writes the personal file afresh with these lines (marked ones deleted).
inline void write_personal_file(const std::vector<PersonalLine>& lines) {
  ASSERT_EQ(tbl_create(personal_name(), personal_file_fields()), 0);
  ASSERT_GE(tbl_open(personal_name()), 0);
  for (const PersonalLine& l : lines) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("YEAR"), l.year), 0);
    EXPECT_EQ(fld_replace(fld_ref("CARD_TYPE"), l.card_type), 0);
    EXPECT_EQ(fld_replace(fld_ref("CARD_NO"), l.card_no), 0);
    EXPECT_EQ(fld_replace(fld_ref("FNAME"), l.first), 0);
    EXPECT_EQ(fld_replace(fld_ref("LNAME"), l.last), 0);
    EXPECT_EQ(fld_replace(fld_ref("QUANTITY"), l.quantity), 0);
    EXPECT_EQ(fld_replace(fld_ref("CONDITION"), l.condition), 0);
    EXPECT_EQ(fld_replace(fld_ref("TOT_VALUE"), l.value), 0);
    ASSERT_EQ(tbl_write(0), 0);
    if (l.marked) {
      EXPECT_EQ(tbl_delete(tbl_recno()), 0);
    }
  }
  tbl_close();
}

// Each test runs in a fresh program directory holding the two configuration
// tables and the two program files, with the scripted screen and the hooks
// that turn the end of a run into an exception.
class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("th_core_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    reset_file_ops();
    critical_error = CriticalErrorState{};
    retry_flag = 0;
    set_exit_hook([](int status) { throw ProgramExit{status}; });
    set_replace_hook([](const std::string& path) { throw ControlStarted{path}; });
    tbl_set_reporter([this](const std::string& m) { reported_ += m + "\n"; });
    touch("TALHNDH.EXE");
    touch("TALHND.EXE");
    settings = Settings{};
    argv0_ = (dir_ / "TALHNDH.EXE").string();
    argv_[0] = argv0_.data();
    argv_[1] = nullptr;
  }
  void TearDown() override {
    tbl_close_all();
    reset_file_ops();
    set_exit_hook(nullptr);
    set_replace_hook(nullptr);
    tbl_set_reporter(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void touch(const std::string& name) { std::ofstream(name) << "MZ"; }
  void write_configs(const Record& user = default_user_config(),
                     const Record& edition = default_edition_config()) {
    write_table(user_config_name(), user_config_fields(), user);
    write_table(edition_config_name(), edition_config_fields(), edition);
  }
  char** argv() { return argv_; }

  std::filesystem::path old_, dir_;
  std::string reported_;
  std::string argv0_;
  char* argv_[2] = {};
};
