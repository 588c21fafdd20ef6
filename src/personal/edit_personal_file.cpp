// The personal file editor: entry, the list loop and its keys.
#include "personal/edit_personal_file.h"

#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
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

PageTurn page_down() {
  // The table stands on the page's last record; one more is the next page's first.
  if (tbl_skip(1) == kTblOk) return {};
  tbl_bottom();
  return {.bell = true, .fill = false};
}

PageTurn page_up() { return {.bell = tbl_skip(-(personal.last + kPageRows)) != kTblOk, .fill = true}; }

// The placeholder line of an empty file names no record: nothing to change there.
bool current_row_names_a_record() {
  if (personal.rows[personal.row].recno != 0) return true;
  beep();
  return false;
}

void toggle_mark() {
  if (!current_row_names_a_record()) return;
  personal.marks_changed = true;
  PersonalRow& row = personal.rows[personal.row];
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

std::function<ListStep()> stay_after(void (*action)()) {
  return [action] {
    action();
    return ListStep::kStay;
  };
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

  ListScreen list{
      .page = personal,
      .draw_row =
          [](int row, bool highlighted) {
            if (highlighted)
              draw_personal_bar(row);
            else
              draw_personal_row(row);
          },
      .fill = fill_personal_page,
      .page_down = page_down,
      .page_up = page_up,
  };
  // F3 and F4 open a form over the list; its hints come back after.
  auto with_hints_after = [&list](void (*form)()) {
    form();
    show_list_keys(list);
    vid_hidecursor();
    return ListStep::kStay;
  };
  list.keys = {{kDosF2, "F2-Search", stay_after(search_personal_file)},
               {kDosF3, "F3-Add", [=] { return with_hints_after(add_personal_line); }},
               {kDosF4, "F4-Modify",
                [=] {
                  if (!current_row_names_a_record()) return ListStep::kStay;
                  return with_hints_after(modify_personal_line);
                }},
               {kDosF5, "F5-Delete", stay_after(toggle_mark)},
               {kDosF6, "F6-Change Order", stay_after(change_order)},
               {kDosEsc, "ESC-Return",
                [] {
                  leave_personal_file();
                  return ListStep::kLeave;
                }},
               {kDosEnter, nullptr, [&list] { return list_down(list); }}};
  show_list_keys(list);
  vid_hidecursor();
  // A lost terminal leaves as Esc does: lines marked go, the totals are stored.
  const HangUpGuard hang_up([] {
    if (personal.table < 0) return;  // closed already on the way out
    tbl_select(personal.table);
    leave_personal_file();
  });

  run_list(list);
}
