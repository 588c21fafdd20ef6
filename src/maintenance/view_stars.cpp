// The rising and falling stars. The stars table holds the twenty rising stars
// first, then the twenty falling ones, in physical order.
#include "maintenance/view_stars.h"

#include <cstdio>
#include <string>

#include "core/main_screen.h"
#include "core/services.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kPlaces = 20;

std::string trimmed(std::string text) {
  std::size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

Window* open_list(int col, const char* title) {
  Window* w = wn_create(0, 1, col, 33, kPlaces, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  wn_titlea(w, title, static_cast<uint8_t>(window_colour | 8));
  return w;
}

// Fills one list from the table's current record on, a record per place.
// Past the end of a short table the places stay numbered with blank names.
void show_list(Window* w, int first_name, int last_name) {
  for (int place = 1; place <= kPlaces; ++place) {
    std::string name = trimmed(fld_str(first_name)) + " " + trimmed(fld_str(last_name));
    tbl_skip(1);
    char number[8];
    std::snprintf(number, sizeof number, "%2d", place);
    wn_puts(w, place - 1, 2, number);
    wn_puts(w, place - 1, 4, ".");
    wn_puts(w, place - 1, 7, name);
  }
}

}  // namespace

void view_stars() {
  close_main_header();
  const std::string name = stars_table_name();
  open_required(name);
  const int first_name = fld_ref("FNAME");
  const int last_name = fld_ref("LNAME");
  Window* rising = open_list(3, " RISING STARS ");
  Window* falling = open_list(42, " FALLING STARS ");
  tbl_go(1);
  show_list(rising, first_name, last_name);
  show_list(falling, first_name, last_name);
  kb_getkey();
  tbl_close();
  wn_close(rising);
  wn_close(falling);
  draw_main_header();
}
