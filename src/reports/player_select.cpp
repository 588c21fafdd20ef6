// The player list: twenty players a page beside a help window, marks toggled
// with the space bar and kept in the player table's PRINT field.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "core/main_screen.h"
#include "core/progress.h"
#include "core/services.h"
#include "platform/textwin/console.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"
#include "reports/player_records.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"

namespace {

constexpr int kPageRows = 20;
constexpr std::size_t kNameLimit = 33;
constexpr int kSpace = 32;

const std::string kHelpRule(31, '\xC4');

struct HelpLine {
  int row;
  const char* text;
};
const HelpLine kHelp[] = {
    {1, " Select Players For The Report"},
    {3, "A separate report will be"},
    {4, "printed for each player which"},
    {5, "has an 'X' next to his name."},
    {6, "Use the following keys to"},
    {7, "select players for the report:"},
    {9, "UP/DOWN ARROWS - Moves the"},
    {10, "  player name highlight up or"},
    {11, "  down one line."},
    {12, "PAGE UP/DOWN - Displays the"},
    {13, "  previous or next 20 players"},
    {14, "  in alphabetical order sorted"},
    {15, "  by last name."},
    {16, "SPACE BAR - Selects / deselects"},
    {17, "  highlighted player for the"},
    {18, "  report."},
};

const char kStatusHints[] =
    " F2-Search For Player   F3-Print Reports   F4-Reset Names   Esc-Abandon Reports";

struct PlayerList {
  PlayerFields f;
  Window* list = nullptr;
  int32_t page_top = 1;
  int page_last = -1;  // -1: not one player on the page (a table without players)
  int row = 0;
  std::string names[kPageRows];
  char marks[kPageRows] = {};
};

Window* open_window(int row, int col, int width, int height) {
  Window* w = wn_create(0, row, col, width, height, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

Window* open_help_window() {
  Window* w = open_window(1, 3, 33, 20);
  for (const HelpLine& h : kHelp) wn_puts(w, h.row, 1, h.text);
  wn_puts(w, 2, 1, kHelpRule);
  return w;
}

void draw_row(PlayerList& pl, int row, bool highlighted) {
  wn_putc(pl.list, row, 2, static_cast<uint8_t>(pl.marks[row]));
  wn_putsa(pl.list, row, 5, pl.names[row], highlighted ? highlight_colour : window_colour);
}

// Reads up to twenty players from page_top on. A page_top past the last
// player (Page Down on the last page) steps back one page first.
void fill_page(PlayerList& pl) {
  if (!go_player(pl.f, pl.page_top)) {
    pl.page_top = std::max<int32_t>(1, pl.page_top - kPageRows);
    go_player(pl.f, pl.page_top);
  }
  pl.page_last = -1;
  for (int row = 0; row < kPageRows; ++row) {
    pl.names[row].clear();
    pl.marks[row] = ' ';
  }
  for (int row = 0; row < kPageRows && at_player(pl.f); ++row) {
    std::string name = player_name(pl.f);
    pl.names[row] = name.substr(0, kNameLimit);
    pl.marks[row] = player_marked(pl.f) ? 'X' : ' ';
    pl.page_last = row;
    tbl_skip(1);
  }
  const std::string blanks(29, ' ');
  for (int row = pl.page_last + 1; row < kPageRows; ++row) wn_puts(pl.list, row, 2, blanks);
  const std::string name_blanks(26, ' ');
  for (int row = 0; row <= pl.page_last; ++row) {
    wn_putc(pl.list, row, 2, static_cast<uint8_t>(pl.marks[row]));
    wn_puts(pl.list, row, 5, name_blanks);
    wn_puts(pl.list, row, 5, pl.names[row]);
  }
  pl.row = 0;
}

void store_marks(PlayerList& pl) {
  if (!go_player(pl.f, pl.page_top)) return;
  for (int row = 0; row <= pl.page_last && at_player(pl.f); ++row) {
    set_player_mark(pl.f, pl.marks[row] == 'X');
    tbl_skip(1);
  }
}

void reset_marks(PlayerList& pl) {
  open_progress_window();
  show_progress("  Resetting player names...  ");
  for (bool more = go_player(pl.f, 1); more && at_player(pl.f); more = tbl_skip(1) == kTblOk)
    set_player_mark(pl.f, false);
  tbl_go(1);
  close_progress_window();
  pl.page_top = 1;
  fill_page(pl);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The first player whose last name (upper case, blank-padded as stored) is
// not below `text`. Only players are searched: a text beyond every player's
// last name finds nothing and lands on the first player.
int32_t find_player(const PlayerFields& f, const std::string& text) {
  for (bool more = go_player(f, 1); more && at_player(f); more = tbl_skip(1) == kTblOk)
    if (upper(fld_str(f.lname)).compare(text) >= 0) return tbl_recno();
  return 1;
}

void search(PlayerList& pl) {
  store_marks(pl);
  Window* w = open_window(10, 10, 58, 3);
  std::string text;
  wn_gtext(2, w, 1, 3, "Enter beginning of player's last name: ", highlight_colour, ' ', 13, text);
  text = upper(text);
  wn_clr(w);
  wn_puts(w, 1, 2, "  Searching player names...  ");
  pl.page_top = find_player(pl.f, text);
  fill_page(pl);
  wn_close(w);
}

void move_down(PlayerList& pl) {
  draw_row(pl, pl.row, false);
  pl.row = pl.row >= pl.page_last ? 0 : pl.row + 1;
}

void move_up(PlayerList& pl) {
  draw_row(pl, pl.row, false);
  pl.row = pl.row <= 0 ? std::max(pl.page_last, 0) : pl.row - 1;
}

// Runs the list until F3 or Esc.
void run_list(PlayerList& pl) {
  for (;;) {
    if (pl.page_last >= 0) draw_row(pl, pl.row, true);
    const int key = dos_getkey();
    switch (key) {
      case kDosDown:
      case kDosEnter:
        if (pl.page_last >= 0) move_down(pl);
        break;
      case kDosUp:
        if (pl.page_last >= 0) move_up(pl);
        break;
      case kSpace:
        if (pl.page_last >= 0) pl.marks[pl.row] = pl.marks[pl.row] == 'X' ? ' ' : 'X';
        break;
      case kDosPgDn:
        store_marks(pl);
        pl.page_top += kPageRows;
        fill_page(pl);
        break;
      case kDosPgUp:
        store_marks(pl);
        pl.page_top = std::max<int32_t>(1, pl.page_top - kPageRows);
        fill_page(pl);
        break;
      case kDosF2:
        search(pl);
        break;
      case kDosF4:
        reset_marks(pl);
        break;
      case kDosF3:
        store_marks(pl);
        return;
      case kDosEsc:
        report_channel.abandoned = true;
        store_marks(pl);
        return;
      default:
        dos_print("\a");
        break;
    }
  }
}

}  // namespace

void select_players() {
  report_channel.abandoned = false;
  close_main_header();
  const int table = open_player_table();
  PlayerList pl;
  pl.f = player_fields();
  Window* help = open_help_window();
  pl.list = open_window(1, 42, 33, 20);
  pl.page_top = 1;
  fill_page(pl);
  show_status(kStatusHints);
  vid_hidecursor();

  run_list(pl);

  tbl_select(table);
  tbl_close();
  wn_close(pl.list);
  wn_close(help);
  show_banner();
  vid_hidecursor();
}
