// A program directory with a personal file, and the editor run on the scripted screen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "core/start_up.h"
#include "personal/edit_personal_file.h"
#include "program_fixture.h"

using Line = PersonalLine;

class PersonalTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    write_table(personal_totals_name(), personal_totals_fields(),
                {{"TOTALVALUE", "111"}, {"TOTALCARDS", "7"}});
  }
  void setup(const std::vector<Line>& lines, int persort = 1) {
    Record ed = default_edition_config();
    ed["PERSORT"] = std::to_string(persort);
    ed["SORTORDER"] = "3";
    write_configs(default_user_config(), ed);
    write_personal_file(lines);
  }
  // Runs the editor with a script ("{F3}1991{Enter}"); true when it returned
  // (Esc), false when the keys ran out with the editor still on the screen.
  bool run(const std::string& script) {
    session_.fe().push_script(script);
    wn_startup();
    start_up(1, argv());
    bool returned = true;
    try {
      edit_personal_file();
    } catch (const ScriptExhausted&) {
      returned = false;
    }
    return returned;
  }
  // Text row r of the list (74 characters).
  std::string list_row(int r) { return session_->text(2 + r, 3, 74); }
  uint8_t list_attr(int r) { return session_->attr_at(2 + r, 10); }
  // The year column of a list row.
  std::string year_at(int r) { return list_row(r).substr(1, 4); }
  // Text of a form field (row 0..7), as many characters as asked.
  std::string form_field(int row, int count) { return session_->text(7 + row, 37, count); }

  // The personal file's records in physical order.
  std::vector<Record> records() {
    std::vector<Record> out;
    tbl_close_all();
    if (tbl_open(personal_name()) < 0) return out;
    for (int32_t r = 1; r <= tbl_reccount(); ++r) {
      tbl_go(r);
      Record rec;
      for (int f = 0; f < fld_count(); ++f) rec[fld_name(f)] = fld_str(f);
      rec["*"] = tbl_is_deleted() ? "*" : " ";
      out.push_back(rec);
    }
    tbl_close();
    return out;
  }
  Record totals() {
    tbl_close_all();
    return read_record(personal_totals_name());
  }

  ScriptedSession session_;
};

inline std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
