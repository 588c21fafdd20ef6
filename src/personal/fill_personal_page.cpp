// The page of the personal file editor: reading twenty lines from the table
// and drawing them.
#include <cstdio>

#include "core/main_screen.h"
#include "core/money.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "personal/edit_personal_file.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

PersonalScreen personal;

const char* const kPersonalHeader =
    "YEAR CARD TYPE            NO.  FIRST NAME    LAST NAME    QTY CND  VALUE";

namespace {

// A text field cut or padded to the width the list's columns are built for, so
// that a table made elsewhere with wider fields cannot shift the columns.
std::string column(int field, std::size_t width) {
  std::string text = fld_str(field);
  text.resize(width, ' ');
  return text;
}

// Whether the selected table stands on one of its records; after running past
// the end it stands on a blank buffer that names none.
bool on_a_record() {
  int32_t r = tbl_recno();
  return r >= 1 && r <= tbl_reccount();
}

void read_row(PersonalRow& row) {
  const PersonalFields& f = personal.fields;
  row.first_name = column(f.first_name, 13);
  row.last_name = column(f.last_name, 13);
  row.card_type = column(f.card_type, 19);
  row.card_no = to_int16(fld_double(f.card_no));
  row.year = to_int16(fld_double(f.year));
  row.quantity = to_int16(fld_double(f.quantity));
  row.condition = column(f.condition, 1);
  row.value_cents = cents_of_text(fld_str(f.value), fld_double(f.value));
  row.recno = on_a_record() ? tbl_recno() : 0;
  row.marked = row.recno != 0 && tbl_is_deleted() != 0;
}

const std::string kBlankLine(kLineWidth, ' ');

}  // namespace

std::string personal_line(const PersonalRow& row) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " %4d %s %4d  %s %s %2d  %s %7s ", row.year, row.card_type.c_str(),
                row.card_no, row.first_name.c_str(), row.last_name.c_str(), row.quantity,
                row.condition.c_str(), dollars_text(row.value_cents).c_str());
  std::string line = buf;
  line.resize(kLineWidth, ' ');
  return line;
}

void draw_personal_row(int row) {
  const PersonalRow& r = personal.rows[row];
  wn_puts(personal.window, row, 0, kBlankLine);
  wn_putsa(personal.window, row, 0, personal_line(r), r.marked ? error_colour : window_colour);
}

void draw_personal_bar(int row) {
  const PersonalRow& r = personal.rows[row];
  wn_putsa(personal.window, row, 0, personal_line(r), r.marked ? deleted_colour : highlight_colour);
}

void title_bright(Window* w, const char* text) {
  wn_titlea(w, text, static_cast<uint8_t>(window_colour | 8));
}

void fill_personal_page() {
  int row = 0;
  personal.last = kPageRows - 1;
  while (row < kPageRows && personal.last == kPageRows - 1) {
    read_row(personal.rows[row]);
    if (row < kPageRows - 1 && tbl_skip(1) != kTblOk) {
      personal.last = row;
      for (int r = row + 1; r < kPageRows; ++r) {
        personal.rows[r] = PersonalRow{};
        wn_puts(personal.window, r, 0, kBlankLine);
      }
      tbl_bottom();
    }
    ++row;
  }
  for (int r = 0; r <= personal.last; ++r) draw_personal_row(r);
  personal.row = 0;
}
