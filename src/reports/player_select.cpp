// The player list: twenty players a page beside a help window, marks toggled
// with the space bar and kept in the player table's PRINT field.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "core/list_screen.h"
#include "core/main_screen.h"
#include "core/progress.h"
#include "core/services.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"
#include "reports/player_records.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"

namespace {

constexpr int kPageRows = 20;
constexpr std::size_t kNameLimit = 33;
constexpr int kSpace = 32;

const ListHelpLine kHelp[] = {
    {1, " Select Players For The Report"},
    {2, nullptr},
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

struct PlayerList : ListPage {
  PlayerList() { last = -1; }  // not one player on the page (a table without players)
  PlayerFields f;
  Window* list = nullptr;
  int32_t page_top = 1;
  std::string names[kPageRows];
  char marks[kPageRows] = {};
};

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
  pl.last = -1;
  for (int row = 0; row < kPageRows; ++row) {
    pl.names[row].clear();
    pl.marks[row] = ' ';
  }
  for (int row = 0; row < kPageRows && at_player(pl.f); ++row) {
    std::string name = player_name(pl.f);
    pl.names[row] = name.substr(0, kNameLimit);
    pl.marks[row] = player_marked(pl.f) ? 'X' : ' ';
    pl.last = row;
    tbl_skip(1);
  }
  const std::string blanks(29, ' ');
  for (int row = pl.last + 1; row < kPageRows; ++row) wn_puts(pl.list, row, 2, blanks);
  const std::string name_blanks(26, ' ');
  for (int row = 0; row <= pl.last; ++row) {
    wn_putc(pl.list, row, 2, static_cast<uint8_t>(pl.marks[row]));
    wn_puts(pl.list, row, 5, name_blanks);
    wn_puts(pl.list, row, 5, pl.names[row]);
  }
  pl.row = 0;
}

void store_marks(PlayerList& pl) {
  if (!go_player(pl.f, pl.page_top)) return;
  for (int row = 0; row <= pl.last && at_player(pl.f); ++row) {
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
  Window* w = open_list_window(10, 10, 58, 3);
  std::string text;
  wn_gtext(2, w, 1, 3, "Enter beginning of player's last name: ", highlight_colour, ' ', 13, text);
  text = upper(text);
  wn_clr(w);
  wn_puts(w, 1, 2, "  Searching player names...  ");
  pl.page_top = find_player(pl.f, text);
  fill_page(pl);
  wn_close(w);
}

// Runs the list until F3 or Esc; the marks of the page on show are written
// whichever way it is left.
void run_player_list(PlayerList& pl) {
  auto leave = [&] {
    store_marks(pl);
    return ListStep::kLeave;
  };
  auto turn = [&](int32_t top) {
    store_marks(pl);
    pl.page_top = std::max<int32_t>(1, top);
    return PageTurn{};
  };
  ListScreen list{
      .page = pl,
      .draw_row = [&](int row, bool highlighted) { draw_row(pl, row, highlighted); },
      .fill = [&] { fill_page(pl); },
      // fill_page steps back from past the last player: no bell at either end.
      .page_down = [&] { return turn(pl.page_top + kPageRows); },
      .page_up = [&] { return turn(pl.page_top - kPageRows); },
      .keys = {{kDosF2, "F2-Search For Player",
                [&] {
                  search(pl);
                  return ListStep::kStay;
                }},
               {kDosF3, "F3-Print Reports", leave},
               {kDosF4, "F4-Reset Names",
                [&] {
                  reset_marks(pl);
                  return ListStep::kStay;
                }},
               {kDosEsc, "Esc-Abandon Reports",
                [&] {
                  report_channel.abandoned = true;
                  return leave();
                }},
               {kSpace, nullptr,
                [&] {
                  if (pl.last >= 0) pl.marks[pl.row] = pl.marks[pl.row] == 'X' ? ' ' : 'X';
                  return ListStep::kStay;
                }}},
      .status_gap = "   ",
  };
  list.keys.push_back({kDosEnter, nullptr, [&] { return list_down(list); }});
  show_list_keys(list);
  vid_hidecursor();
  run_list(list);
}

}  // namespace

void select_players() {
  report_channel.abandoned = false;
  close_main_header();
  const int table = open_player_table();
  PlayerList pl;
  pl.f = player_fields();
  Window* help = open_list_help(1, 3, 33, 20, kHelp);
  pl.list = open_list_window(1, 42, 33, 20);
  pl.page_top = 1;
  fill_page(pl);

  run_player_list(pl);

  tbl_select(table);
  tbl_close();
  wn_close(pl.list);
  wn_close(help);
  show_banner();
  vid_hidecursor();
}
