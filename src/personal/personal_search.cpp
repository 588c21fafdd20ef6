// F2 in the personal file editor: find a last name (name order) or a year
// (year order) and show the page from the line found.
#include <cctype>

#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "personal/edit_personal_file.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

namespace {

Window* open_search_window(int col, int width) {
  Window* w = wn_create(0, 10, col, width, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Goes to the first record, in the current order, that `found` accepts; when
// none does, to the first record.
template <typename Accept>
void find_first(Accept found) {
  int r = tbl_top();
  while (r == kTblOk && !found()) r = tbl_skip(1);
  if (r != kTblOk) tbl_top();
}

void search_name() {
  Window* w = open_search_window(10, 58);
  std::string text;
  int key;
  do {
    key = wn_gtext(2, w, 1, 3, "Enter beginning of player's last name: ", highlight_colour, ' ', 13, text);
  } while (key != kFieldEnter && key != kFieldEsc);
  // Both sides are blank-padded to the field's width, so a beginning of a
  // name sorts at or before every name it begins.
  text = upper(text);
  wn_clr(w);
  wn_puts(w, 1, 2, "  Searching player names...  ");
  vid_present();
  const int field = personal.fields.last_name;
  find_first([&] {
    std::string name = upper(fld_str(field));
    name.resize(text.size(), ' ');
    return name >= text;
  });
  wn_close(w);
}

void search_year() {
  Window* w = open_search_window(21, 36);
  int16_t year = 0;
  // The field starts empty; what is typed is offered again by the next Add.
  personal.year_text.clear();
  int key;
  do {
    key = wn_gint(2, w, 1, 3, "Enter year to search for: ", highlight_colour, ' ', &year, 4, 0, 9999,
                  personal.year_text);
  } while (key != kFieldEnter && key != kFieldEsc);
  wn_clr(w);
  wn_puts(w, 1, 2, "  Searching for year...  ");
  vid_present();
  const int field = personal.fields.year;
  find_first([&] { return fld_double(field) >= year; });
  wn_close(w);
}

}  // namespace

void search_personal_file() {
  if (settings.PERSORT == 1)
    search_year();
  else
    search_name();
  fill_personal_page();
  vid_hidecursor();
}
