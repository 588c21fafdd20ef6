// Full Screen Data Entry: entering, the key loop and leaving.
#include "entry/full_screen_entry.h"

#include "cards/card_table.h"
#include "cards/quantity_upkeep.h"
#include "core/card_memory.h"
#include "core/main_screen.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
#include "entry/entry_screen.h"
#include "platform/textwin/console.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

namespace {

// True while the cursor stands on a card's line, whose typed mark may still
// be pending (F1 keeps it; the editor, the searches and the totals have
// applied it already, and applying it again changes nothing).
bool g_on_a_line = false;

void title_bright(Window* w, const std::string& text) {
  wn_titlea(w, text, static_cast<uint8_t>(window_colour | 8));
}

void show_hints() {
  if (work_file_is_complete_sets())
    show_status("   F1-Help       F2-Search for Set       F3-Totals for Sets       Esc-Return");
  else
    show_status("   F1-Help       F2-Search for Card       F3-Totals for Set       Esc-Return");
  vid_hidecursor();
}

// A set without cards has no line to put a mark on: only help and leaving work.
void run_empty_set() {
  for (;;) {
    switch (dos_getkey()) {
      case kDosEsc: return;
      case kDosF1: show_entry_help(); break;
      default: entry_beep(); break;
    }
  }
}

void change_page(int delta) {
  commit_line();
  const bool refused = delta < 0 ? entry.page == 1 : entry.last_page;
  if (refused) {
    entry_beep();
    return;
  }
  entry.page += delta;
  draw_entry_page();
}

// One pass per cursor line: keys until one of them commits the line.
// Returns false when the user leaves.
bool run_line() {
  const char mark = entry.lines[entry.row].mark;
  entry.pending_mark = (mark == 0 || mark == '_' || mark == '\r') ? '_' : mark;
  entry.current_card = entry.first_index + entry.row;
  for (;;) {
    draw_mark_cells(entry.row, entry.pending_mark, highlight_colour);
    wn_locate(entry.window, entry.row, kMarkCol);
    const int key = dos_getkey();
    switch (key) {
      case kDosEnter:
      case kDosDown:
        commit_line();
        entry.row = entry.row < entry.last_row ? entry.row + 1 : 0;
        return true;
      case kDosUp:
        commit_line();
        entry.row = entry.row > 0 ? entry.row - 1 : entry.last_row;
        return true;
      case kDosPgUp: change_page(-1); return true;
      case kDosPgDn: change_page(1); return true;
      case kDosEsc: commit_line(); return false;
      case kDosDel: entry.pending_mark = '_'; break;
      case '*': edit_quantities(); return true;
      case kDosF1: show_entry_help(); break;
      case kDosF2: search_entry(); return true;
      case kDosF3: show_totals(); return true;
      default:
        if (const char typed = mark_of_key(key); typed != 0)
          entry.pending_mark = typed;
        else
          entry_beep();
        break;
    }
  }
}

// A lost terminal saves what Esc would: the mark pending on the cursor line,
// then every card's counts and the set's totals.
void save_on_hang_up() {
  if (g_on_a_line) commit_line();
  g_on_a_line = false;
  save_set_cards();
}

}  // namespace

void entry_beep() { dos_print("\a"); }

void full_screen_entry() {
  close_main_header();
  if (load_set_cards() != 0) {
    // The set was refused and nothing of it read: there is nothing to save.
    draw_main_header();
    return;
  }
  // From here the counts typed live in memory until the save: no wait for a
  // file may leave the screen without them.
  UnsavedWork unsaved;
  close_progress_window();
  entry = EntryScreen{};
  entry.window = wn_create(0, 1, 9, 60, 20, window_colour, border_colour);
  if (!entry.window) fatal_end(FatalMessage::kNoWindow, 0);
  title_bright(entry.window, settings.work.FILENAME);
  entry.page = 1;
  draw_entry_page();
  show_hints();
  entry.row = 0;

  {
    const HangUpGuard hang_up(save_on_hang_up);
    if (set_card_count() <= 0) {
      run_empty_set();
    } else {
      g_on_a_line = true;
      while (run_line()) {}
      g_on_a_line = false;
    }
  }

  wn_close(entry.window);
  entry.window = nullptr;
  show_banner();
  vid_hidecursor();
  save_set_cards();
}
