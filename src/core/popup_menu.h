// The pop-up menu every menu of the program uses.
#pragma once

#include <cstdint>
#include <vector>

struct MenuItem {
  int16_t row;  // window row
  int16_t col;
  const char* text;  // carries its own blanks, which widen the bar
  int16_t code;      // what choosing the item returns
  // Headings and rule lines are drawn but never highlighted; the bar skips them.
  bool selectable = true;
};

// A heading or a rule line of a menu.
constexpr MenuItem menu_heading(int16_t row, int16_t col, const char* text) {
  return {row, col, text, 0, false};
}

// A menu's items in the order the bar moves through them.
using MenuTable = std::vector<MenuItem>;

constexpr int kMenuEsc = 99;

// Shows the menu in its own window, the hardware cursor hidden, until Enter
// (the item's code) or Esc (99). A window that cannot be opened also gives 99.
int popup_menu(int page, int row, int col, int width, int height, uint8_t text_attr, uint8_t border_attr,
               const MenuTable& menu);
// The same with the bar on item `start` when the menu opens (on the first
// selectable item when `start` is not a selectable one).
int popup_menu_at(int start, int page, int row, int col, int width, int height, uint8_t text_attr,
                  uint8_t border_attr, const MenuTable& menu);

// popup_menu in the window and border colours, for a menu the screen cannot
// go on without: a window that cannot be opened ends the run.
int popup_menu_or_end(int row, int col, int width, int height, const MenuTable& menu);
