// The pop-up menu every menu of the program uses.
#pragma once

#include <cstdint>
#include <vector>

struct MenuItem {
  int16_t row;  // window row; 99 ends the table
  int16_t col;
  const char* text;  // carries its own blanks, which widen the bar
  int16_t code;
};

// Items before `first` are drawn but never highlighted (a heading and a rule).
struct MenuTable {
  int first;
  int last;
  std::vector<MenuItem> items;
};

constexpr int kMenuEsc = 99;

// Shows the menu in its own window, the hardware cursor hidden, until Enter
// (the item's code) or Esc (99).
// A window that cannot be opened also gives 99, and sets *window_failed.
int popup_menu(int page, int row, int col, int width, int height, uint8_t text_attr,
               uint8_t border_attr, const MenuTable& menu, bool* window_failed = nullptr);
// The same with the bar on item `start` when the menu opens (on the first
// selectable item when `start` is not a selectable one).
int popup_menu_at(int start, int page, int row, int col, int width, int height, uint8_t text_attr,
                  uint8_t border_attr, const MenuTable& menu, bool* window_failed = nullptr);
