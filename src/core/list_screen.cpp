/*
 * Drives a scrolling list screen from its key table: run_list highlights the current row, reads a
 * key and gives it first to the list's own bindings, then to the built-in Up, Down and page keys,
 * and rings the bell for anything else. Moving the bar wraps within the rows 0..last of the
 * current page, and a page turn asks the list's callback whether to ring or refill.
 */
#include "core/list_screen.h"

#include "core/main_screen.h"
#include "core/services.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

void bell() { dos_print("\a"); }

// The first binding wins, so a list's table can take over a built-in key.
const ListKey* bound(const ListScreen& list, int key) {
  for (const ListKey& k : list.keys)
    if (k.key == key) return &k;
  return nullptr;
}

void turn(ListScreen& list, const std::function<PageTurn()>& page_turn) {
  const PageTurn t = page_turn();
  if (t.bell) bell();
  if (t.fill) list.fill();
}

// Up, Down and the page keys, for a list whose table leaves them to the component.
bool built_in(ListScreen& list, int key) {
  switch (key) {
    case kDosDown: list_down(list); return true;
    case kDosUp: list_up(list); return true;
    case kDosPgDn: turn(list, list.page_down); return true;
    case kDosPgUp: turn(list, list.page_up); return true;
    default: return false;
  }
}

}  // namespace

ListStep list_down(ListScreen& list) {
  ListPage& p = list.page;
  if (p.last < 0) return ListStep::kStay;
  list.draw_row(p.row, false);
  // The old row is drawn plain before the move; the bar wraps, so with last 4 row 4 goes to 0. A
  // page with last below 0 has no rows and nothing moves.
  p.row = p.row >= p.last ? 0 : p.row + 1;
  return ListStep::kStay;
}

ListStep list_up(ListScreen& list) {
  ListPage& p = list.page;
  if (p.last < 0) return ListStep::kStay;
  list.draw_row(p.row, false);
  // Wraps the other way: row 0 goes to last.
  p.row = p.row <= 0 ? p.last : p.row - 1;
  return ListStep::kStay;
}

void run_list(ListScreen& list) {
  for (;;) {
    // The highlight is redrawn on every pass, so a bound action need only draw its rows plain.
    if (list.page.last >= 0) list.draw_row(list.page.row, true);
    const int key = dos_getkey();
    if (const ListKey* k = bound(list, key)) {
      // Only kLeave ends the loop; any other step reads the next key.
      if (k->action() == ListStep::kLeave) return;
    } else if (!built_in(list, key)) {
      bell();
    }
  }
}

std::string list_status_hints(const ListScreen& list) {
  std::string hints = list.status_lead;
  bool first = true;
  for (const ListKey& k : list.keys) {
    // Keys without a label stay bound but are left off the status line; the gap goes only between
    // shown labels.
    if (!k.label) continue;
    if (!first) hints += list.status_gap;
    hints += k.label;
    first = false;
  }
  return hints;
}

void show_list_keys(const ListScreen& list) { show_status(list_status_hints(list)); }

Window* open_list_window(int row, int col, int width, int height) {
  Window* w = wn_create(0, row, col, width, height, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

Window* open_list_help(int row, int col, int width, int height, std::span<const ListHelpLine> lines,
                       int rule_width) {
  Window* w = open_list_window(row, col, width, height);
  const std::string rule(static_cast<std::size_t>(rule_width), '\xC4');
  // A line without text is drawn as a rule of rule_width characters.
  for (const ListHelpLine& line : lines) wn_puts(w, line.row, 1, line.text ? std::string(line.text) : rule);
  return w;
}
