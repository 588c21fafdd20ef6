// Moving the cursor to the next card whose name holds a text.
#include <cctype>
#include <string>

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The first card after `current`, going round through card 1 and ending with
// `current` itself, whose upper-case name holds `text`; 0 when none does.
// A text of blanks holds nothing to look for and finds nothing.
int find_name(const std::string& text, int current, int n) {
  if (text.empty() || n <= 0) return 0;
  int card = current;
  for (int step = 0; step < n; ++step) {
    card = card >= n ? 1 : card + 1;
    if (upper(card_table[card].display_name).find(text) != std::string::npos) return card;
  }
  return 0;
}

}  // namespace

void search_by_name() {
  const bool sets = work_file_is_complete_sets();
  Window* w = wn_create(0, 10, 10, 58, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  std::string text;
  int key;
  do {
    key =
        wn_gtext(2, w, 1, 3,
                 sets ? "Enter any portion of the set's name: " : "Enter any portion of the player's name: ",
                 highlight_colour, ' ', 13, text);
  } while (key != kFieldEnter && key != kFieldEsc);
  text = upper(text);
  wn_clr(w);
  wn_puts(w, 1, 2, sets ? "  Searching set names...  " : "  Searching player names...  ");
  vid_present();
  while (!text.empty() && text.back() == ' ') text.pop_back();

  const int card = find_name(text, entry.current_card, set_card_count());
  if (card > 0) {
    entry.current_card = card;
    show_entry_card(card);
  } else {
    entry_beep();
    wn_puts(w, 1, 2, "  Matching name not found...  ");
    vid_hidecursor();
    dos_getkey();
  }
  wn_close(w);
}
