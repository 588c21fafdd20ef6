#include "cards/select_work_file.h"

#include <cstdint>
#include <string>

#include "cards/set_record.h"
#include "core/list_screen.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

// The page on show. Between keys the catalogue stands on the set of row
// `last`, so that paging moves by relative skips from there.
constexpr int kSetPageRows = 15;
struct SetPage : ListPage {
  std::string names[kSetPageRows];  // FILENAME, trailing blanks removed
  int32_t records[kSetPageRows] = {};
  Window* list = nullptr;
  int name_field = -1;
};

constexpr int kNameColumn = 5;
// From the name column to the list window's right edge: a long name of an
// earlier page leaves nothing behind.
constexpr int kNameRoom = 33 - kNameColumn;

const ListHelpLine kHelp[] = {
    {1, "   Select Current Work File    "}, {2, nullptr},
    {3, "Highlight the name of the set"},   {4, "that you would like to work"},
    {5, "with and press ENTER to select."}, {7, "UP/DOWN ARROWS - Moves the set"},
    {8, "  name highlight up or down one"}, {9, "  line."},
    {10, "PAGE UP/DOWN - Displays the"},    {11, "  previous or next 15 sets in"},
    {12, "  the currently selected sort"},  {13, "  order."},
};

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int open_order(int order) {
  int ref = idx_open(catalog_index_name(order));
  if (ref < 0) fatal_end_with_reason(FatalMessage::kNoIndex, 0);
  return ref;
}

void draw_row(const SetPage& p, int row, bool highlighted) {
  wn_putsa(p.list, row, kNameColumn, p.names[row], highlighted ? highlight_colour : window_colour);
}

void reopen_workfile_box() {
  workfile_box = wn_create(0, 6, 50, 26, 4, window_colour, border_colour);
  if (!workfile_box) fatal_end(FatalMessage::kNoWindow, 0);
  wn_puts(workfile_box, 1, 4, "Current Work File:");
  show_work_file_name();
}

// Fills and draws the page from the catalogue's current record; the highlight
// goes to row 0 and the catalogue back to the set on the last filled row.
void fill_set_page(SetPage& p) {
  p.row = 0;
  p.last = kSetPageRows - 1;
  const std::string blanks(kNameRoom, ' ');
  for (; p.row < kSetPageRows; ++p.row) {
    p.names[p.row] = rtrim(fld_str(p.name_field));
    p.records[p.row] = tbl_recno();
    if (tbl_skip(1) != kTblOk) {
      // The catalogue ends on this row (the last row too: a full last page).
      p.last = p.row;
      for (int r = p.last; r < kSetPageRows; ++r) wn_puts(p.list, r, kNameColumn, blanks);
      break;
    }
  }
  for (int r = 0; r <= p.last; ++r) {
    wn_puts(p.list, r, kNameColumn, blanks);
    wn_puts(p.list, r, kNameColumn, p.names[r]);
  }
  p.row = 0;
  // The walk ended one past the last row (or past the end, which a skip back
  // also leaves for the last set).
  tbl_skip(-1);
}

PageTurn next_page(SetPage& p) {
  if (tbl_skip(1) == kTblOk) return {};
  // Past the end the catalogue stands nowhere; back to the page's last set.
  tbl_go(p.records[p.last]);
  return {.bell = true, .fill = false};
}

PageTurn previous_page(const SetPage& p) {
  return {.bell = tbl_skip(-(p.last + kSetPageRows)) != kTblOk, .fill = true};
}

}  // namespace

void select_work_file() {
  wn_close(workfile_box);
  workfile_box = nullptr;

  name_buffer = catalog_name();
  open_required(name_buffer);
  SetPage p;
  p.name_field = fld_ref("FILENAME");
  const SetRecordFields fields = set_record_fields();
  int index = open_order(settings.SORTORDER);
  tbl_top();

  p.list = open_list_window(6, 3, 33, 15);
  Window* help = open_list_help(6, 42, 33, 15, kHelp);
  fill_set_page(p);

  auto choose = [&] {
    // A row always names a record the catalogue holds; an empty catalogue
    // shows one blank row, which chooses nothing.
    if (tbl_go(p.records[p.row]) != kTblOk) {
      dos_print("\a");
      return ListStep::kStay;
    }
    load_work_file_from_record(fields);
    return ListStep::kLeave;
  };
  // F2..F4 show the catalogue in another order from its first set.
  auto order_by = [&](int order) {
    return [&, order] {
      idx_close(index);
      index = open_order(order);
      tbl_top();
      fill_set_page(p);
      settings.SORTORDER = static_cast<int16_t>(order);
      return ListStep::kStay;
    };
  };
  ListScreen list{
      .page = p,
      .draw_row = [&](int row, bool highlighted) { draw_row(p, row, highlighted); },
      .fill = [&] { fill_set_page(p); },
      .page_down = [&] { return next_page(p); },
      .page_up = [&] { return previous_page(p); },
      .keys = {{kDosF2, "F2-Set Year (Descending)", order_by(1)},
               {kDosF3, "F3-Set Year (Ascending)", order_by(2)},
               {kDosF4, "F4-Card Type", order_by(3)},
               {kDosEnter, nullptr, choose},
               {kDosEsc, nullptr, [] { return ListStep::kLeave; }}},
      .status_lead = "  SORT BY:  ",
      .status_gap = "   ",
  };
  show_list_keys(list);
  vid_hidecursor();

  run_list(list);

  tbl_close();
  wn_close(help);
  wn_close(p.list);
  reopen_workfile_box();
  show_banner();
  vid_hidecursor();
}
