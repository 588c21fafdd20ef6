// The window record and the layering, shared by the modules of the window layer.
#pragma once

#include <vector>

#include "platform/textwin/front_end.h"

struct Window {
  // The outer rectangle (border included) on screen.
  int top = 0, left = 0, outer_width = 0, outer_height = 0;
  // The text area on screen.
  int text_top = 0, text_left = 0, width = 0, height = 0;
  bool bordered = true;
  uint8_t text_attr = 7, border_attr = 7;
  int cursor_row = 0, cursor_col = 0;  // the window cursor, in the text area
  bool sync = true;
  uint64_t serial = 0;      // order of creation, for wn_close_since
  std::vector<Cell> cells;  // the window's own picture, outer rectangle, row by row
};

// Writes one cell of a window's text area (clipped); shows it when nothing newer covers it.
void window_put(Window* w, int row, int col, Cell cell);
// True when w is an open window.
bool window_is_open(const Window* w);
// Writes a screen cell as a direct video write: it lands in whatever shows
// there (the topmost window, or the background under every window).
void screen_put(int row, int col, Cell cell);
// Moves the hardware cursor to the window cursor when the window is synchronised.
void window_follow_cursor(Window* w);
