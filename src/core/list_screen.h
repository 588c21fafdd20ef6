// The one list component of the full-screen lists (work-file selection, the
// card sets and the players of a report, the personal file): a page of rows
// with a highlight that wraps around, page keys, a help window and a key table
// that is at once the key switch and the status line's hints.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct Window;

// The rows a list page shows. A screen keeps it in its own state (which
// derives from it) and passes that state by reference.
struct ListPage {
  int row = 0;   // the highlighted row
  int last = 0;  // the last filled row; -1 when the page shows no row at all
};

// What a key of the list does next.
enum class ListStep { kStay, kLeave };

struct ListKey {
  int key;  // as dos_getkey returns it
  // Named on the status line in table order ("F3-Print Reports"); nullptr for
  // a key the status line does not name.
  const char* label;
  std::function<ListStep()> action;
};

// What a page key did: whether the bell rings (there is no page further that
// way) and whether the page is filled again from where the table stands now.
struct PageTurn {
  bool bell = false;
  bool fill = true;
};

// One line of a help window; a null text is the rule below the heading.
struct ListHelpLine {
  int row;
  const char* text;
};

struct ListScreen {
  ListPage& page;
  // Draws one filled row, with the bar or without.
  std::function<void(int row, bool highlighted)> draw_row;
  // Reads and draws the page from where the table stands; the bar goes to row 0.
  std::function<void()> fill;
  std::function<PageTurn()> page_down;
  std::function<PageTurn()> page_up;
  // The screen's own keys. Up and Down move the bar, Page Up and Page Down
  // turn the page, unless the table binds them; any other key rings the bell.
  std::vector<ListKey> keys = {};
  // The status line: `lead`, then the labels with `gap` between them.
  const char* status_lead = " ";
  const char* status_gap = "    ";
};

// Runs the list until an action answers kLeave. The bar is drawn before each
// key, on a page that shows at least one row.
void run_list(ListScreen& list);

// Moves the bar one row down or up; past either end it goes round to the other.
ListStep list_down(ListScreen& list);
ListStep list_up(ListScreen& list);

// The key hints of the list, as the status line shows them, and showing them.
std::string list_status_hints(const ListScreen& list);
void show_list_keys(const ListScreen& list);

// Opens a window in the window and border colours (a window that cannot be
// opened ends the run).
Window* open_list_window(int row, int col, int width, int height);
// The same, filled with a help text; the rule is `rule_width` box characters.
Window* open_list_help(int row, int col, int width, int height, std::span<const ListHelpLine> lines,
                       int rule_width = 31);
