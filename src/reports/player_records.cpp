/*
 * Serves the player table to the reports: opening it, resolving its field references, telling
 * player records from the other names, moving to a record, and reading or writing the PRINT mark.
 * The PlayerFields come from player_fields on the selected player table, and every other function
 * reads the currently selected record through them.
 */
#include "reports/player_records.h"

#include "core/services.h"
#include "editions/data_files.h"
#include "platform/table/table.h"

int open_player_table() { return open_required(player_table_name()); }

PlayerFields player_fields() {
  PlayerFields f;
  f.fname = fld_ref("FNAME");
  f.lname = fld_ref("LNAME");
  f.scardno = fld_ref("SCARDNO");
  f.dup = fld_ref("DUP");
  f.set1 = fld_ref("SET1");
  f.set2 = fld_ref("SET2");
  f.print = fld_ref("PRINT");
  return f;
}

bool at_player(const PlayerFields& f) {
  // The range check comes first, so a position past the last record never has its SCARDNO read.
  if (tbl_recno() < 1 || tbl_recno() > tbl_reccount()) return false;
  const std::string s = fld_str(f.scardno);
  return s.size() >= 4 && s.compare(0, 4, "    ") == 0;
}

bool go_player(const PlayerFields& f, int32_t recno) {
  if (recno < 1 || tbl_go(recno) != kTblOk) return false;
  return at_player(f);
}

std::string without_trailing_blanks(std::string text) {
  // On an all-blank or empty text, find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string player_name(const PlayerFields& f) {
  return without_trailing_blanks(fld_str(f.fname)) + " " + without_trailing_blanks(fld_str(f.lname));
}

bool player_marked(const PlayerFields& f) {
  const std::string p = fld_str(f.print);
  return !p.empty() && p[0] == 'X';
}

void set_player_mark(const PlayerFields& f, bool marked) {
  // When put_field fails, the record is not written back.
  if (!put_field(f.print, marked ? "X" : " ")) return;
  // A mark that did not reach the disk would print the player again next time
  // (or never), so the write is repeated until it succeeds.
  write_with_retry(tbl_recno());
}
