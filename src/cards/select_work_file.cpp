#include "cards/select_work_file.h"

#include <string_view>

#include "editions/data_files.h"
#include "cards/set_record.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/textwin/console.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

SetPage set_page;

namespace {

constexpr int kNameColumn = 5;
// From the name column to the list window's right edge: a long name of an
// earlier page leaves nothing behind.
constexpr int kNameRoom = 33 - kNameColumn;

const char* const kHelp[] = {
    "   Select Current Work File    ",
    nullptr,  // the rule line
    "Highlight the name of the set",
    "that you would like to work",
    "with and press ENTER to select.",
    "",
    "UP/DOWN ARROWS - Moves the set",
    "  name highlight up or down one",
    "  line.",
    "PAGE UP/DOWN - Displays the",
    "  previous or next 15 sets in",
    "  the currently selected sort",
    "  order.",
};

constexpr std::string_view kSortKeys =
    "  SORT BY:  F2-Set Year (Descending)   F3-Set Year (Ascending)   F4-Card Type  ";

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Window* open_window(int col) {
  Window* w = wn_create(0, 6, col, 33, 15, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

void write_help(Window* help) {
  for (int row = 1; row <= 13; ++row) {
    const char* line = kHelp[row - 1];
    if (line)
      wn_puts(help, row, 1, line);
    else
      wn_puts(help, row, 1, std::string(31, static_cast<char>(196)));
  }
}

int open_order(int order) {
  int ref = idx_open(catalog_index_name(order));
  if (ref < 0) fatal_end_with_reason(FatalMessage::kNoIndex, 0);
  return ref;
}

void draw_row(int row, uint8_t attr) {
  wn_putsa(set_page.list, row, kNameColumn, set_page.names[row], attr);
}

void reopen_workfile_box() {
  workfile_box = wn_create(0, 6, 50, 26, 4, window_colour, border_colour);
  if (!workfile_box) fatal_end(FatalMessage::kNoWindow, 0);
  wn_puts(workfile_box, 1, 4, "Current Work File:");
  show_work_file_name();
}

}  // namespace

void fill_set_page() {
  SetPage& p = set_page;
  p.row = 0;
  p.last = 14;
  const std::string blanks(kNameRoom, ' ');
  for (; p.row <= 14; ++p.row) {
    p.names[p.row] = rtrim(fld_str(p.name_field));
    p.records[p.row] = tbl_recno();
    if (tbl_skip(1) != kTblOk) {
      // The catalogue ends on this row (row 14 too: a full last page).
      p.last = p.row;
      for (int r = p.last; r <= 14; ++r) wn_puts(p.list, r, kNameColumn, blanks);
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

void select_work_file() {
  wn_close(workfile_box);
  workfile_box = nullptr;

  name_buffer = catalog_name();
  open_required(name_buffer);
  set_page.name_field = fld_ref("FILENAME");
  const SetRecordFields fields = set_record_fields();
  int index = open_order(settings.SORTORDER);
  tbl_top();

  set_page.list = open_window(3);
  Window* help = open_window(42);
  write_help(help);
  fill_set_page();
  message_buffer = kSortKeys;
  show_status(message_buffer);
  vid_hidecursor();

  for (bool leave = false; !leave;) {
    draw_row(set_page.row, highlight_colour);
    const int key = dos_getkey();
    switch (key) {
      case kDosEnter:
        // A row always names a record the catalogue holds; an empty
        // catalogue shows one blank row, which chooses nothing.
        if (tbl_go(set_page.records[set_page.row]) == kTblOk) {
          load_work_file_from_record(fields);
          leave = true;
        } else {
          dos_print("\a");
        }
        break;
      case kDosEsc:
        leave = true;
        break;
      case kDosUp:
        draw_row(set_page.row, window_colour);
        set_page.row = set_page.row == 0 ? set_page.last : set_page.row - 1;
        break;
      case kDosDown:
        draw_row(set_page.row, window_colour);
        set_page.row = set_page.row == set_page.last ? 0 : set_page.row + 1;
        break;
      case kDosPgDn:
        if (tbl_skip(1) != kTblOk) {
          dos_print("\a");
          // Past the end the catalogue stands nowhere; back to the page's last set.
          tbl_go(set_page.records[set_page.last]);
        } else {
          fill_set_page();
        }
        break;
      case kDosPgUp:
        if (tbl_skip(-(set_page.last + 15)) != kTblOk) dos_print("\a");
        fill_set_page();
        break;
      case kDosF2:
      case kDosF3:
      case kDosF4: {
        const int order = key - kDosF2 + 1;
        idx_close(index);
        index = open_order(order);
        tbl_top();
        fill_set_page();
        settings.SORTORDER = static_cast<int16_t>(order);
        break;
      }
      default:
        dos_print("\a");
        break;
    }
  }

  tbl_close();
  wn_close(help);
  wn_close(set_page.list);
  set_page.list = nullptr;
  reopen_workfile_box();
  show_banner();
  vid_hidecursor();
}
