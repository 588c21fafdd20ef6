// The personal file editor: entry, the list loop and its keys.
#include "personal/edit_personal_file.h"

#include "editions/data_files.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "personal/personal_screen.h"
#include "platform/textwin/console.h"
#include "platform/table/table.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

namespace {

void beep() { dos_print("\a"); }

void look_up_fields() {
  PersonalFields& f = personal.fields;
  f.year = fld_ref("YEAR");
  f.card_type = fld_ref("CARD_TYPE");
  f.card_no = fld_ref("CARD_NO");
  f.first_name = fld_ref("FNAME");
  f.last_name = fld_ref("LNAME");
  f.quantity = fld_ref("QUANTITY");
  f.condition = fld_ref("CONDITION");
  f.value = fld_ref("TOT_VALUE");
}

void open_personal_file() {
  const std::string name = personal_name();
  personal.table = open_required(name);
  look_up_fields();
}

void move_bar(int step) {
  draw_personal_row(personal.current_row);
  int row = personal.current_row + step;
  if (row > personal.last_row) row = 0;
  if (row < 0) row = personal.last_row;
  personal.current_row = row;
}

void page_down() {
  // The table stands on the page's last record; one more is the next page's first.
  if (tbl_skip(1) != kTblOk) {
    beep();
    tbl_bottom();
    return;
  }
  fill_personal_page();
}

void page_up() {
  if (tbl_skip(-(personal.last_row + kPageRows)) != kTblOk) beep();
  fill_personal_page();
}

// The placeholder line of an empty file names no record: nothing to change there.
bool current_row_names_a_record() {
  if (personal.rows[personal.current_row].recno != 0) return true;
  beep();
  return false;
}

void toggle_mark() {
  if (!current_row_names_a_record()) return;
  personal.marks_changed = true;
  PersonalRow& row = personal.rows[personal.current_row];
  const int32_t standing = tbl_recno();
  tbl_go(row.recno);
  row.marked = !tbl_is_deleted();
  // A mark that did not reach the disk is told and set again: the pack on
  // leaving removes what the list showed marked, nothing else.
  while ((row.marked ? tbl_delete(row.recno) : tbl_recall(row.recno)) != 0) show_file_failure(tbl_name());
  tbl_go(standing);
}

// The personal file's order is its own: the catalogue's SORTORDER stays as it is.
// The switch goes to the order not shown now, whatever PERSORT held before.
void change_order() {
  settings.PERSORT = static_cast<int16_t>(settings.PERSORT == 1 ? 2 : 1);
  order_personal_file(settings.PERSORT);
  tbl_top();
  fill_personal_page();
}

void start_list() {
  show_status(kPersonalHints);
  vid_hidecursor();
}

}  // namespace

void order_personal_file(int order) {
  // The index of the other order goes first, so that one index file is never
  // open twice when the user comes back to an order.
  if (personal.index >= 0) idx_close(personal.index);
  // A failing disk is told and the index built again (create_index_with_retry).
  personal.index = create_index_with_retry(personal_index_name(order), personal_index_key(order));
  if (personal.index >= 0) return;
  // Without its index the list has no order to show: the same end as a
  // catalogue index that cannot be opened.
  fatal_end_with_reason(FatalMessage::kNoIndex, 0);
}

void edit_personal_file() {
  close_main_header();
  personal = PersonalScreen{};
  personal.window = wn_create(0, 1, 2, kLineWidth, kPageRows, window_colour, border_colour);
  if (!personal.window) fatal_end(FatalMessage::kNoWindow, 0);
  title_bright(personal.window, kPersonalHeader);
  open_personal_file();
  order_personal_file(settings.PERSORT);
  tbl_top();
  fill_personal_page();
  start_list();
  // A lost terminal leaves as Esc does: lines marked go, the totals are stored.
  const HangUpGuard hang_up([] {
    if (personal.table < 0) return;  // closed already on the way out
    tbl_select(personal.table);
    leave_personal_file();
  });

  for (;;) {
    draw_personal_bar(personal.current_row);
    switch (dos_getkey()) {
      case kDosEnter:
      case kDosDown: move_bar(1); break;
      case kDosUp: move_bar(-1); break;
      case kDosPgDn: page_down(); break;
      case kDosPgUp: page_up(); break;
      case kDosF2: search_personal_file(); break;
      case kDosF3:
        add_personal_line();
        start_list();
        break;
      case kDosF4:
        if (current_row_names_a_record()) {
          modify_personal_line();
          start_list();
        }
        break;
      case kDosF5: toggle_mark(); break;
      case kDosF6: change_order(); break;
      case kDosEsc: leave_personal_file(); return;
      default: beep(); break;
    }
  }
}
