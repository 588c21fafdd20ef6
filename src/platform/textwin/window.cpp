// Windows: creation, layering and closing in any order.
//
// Each window keeps its own picture, and the background keeps what lies under
// every window. A screen cell always shows the topmost window that covers it,
// else the background. Closing a window therefore only recomposes its cells
// from what remains, which restores exactly what it covered when windows are
// closed newest first, and keeps a newer window intact when an older one
// under it is closed first.
#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/textwin/textwin.h"
#include "platform/textwin/video.h"
#include "platform/textwin/window.h"

namespace {

// Open windows in creation order, the back one topmost. They are owned here: wn_close and
// reset_screen delete them.
std::vector<Window*> g_stack;  // oldest first
// Only grows, so a serial at or above a wn_mark value means the window was created after that
// mark.
uint64_t g_next_serial = 1;
// What a cell shows when no window covers it. wn_close draws from here once the last window over a
// cell is gone.
Cell g_background[kScreenRows][kScreenCols];
// Copied into a frame only when a window is created, so wn_boxchars leaves open windows unchanged.
uint8_t g_box[6] = {218, 191, 196, 179, 192, 217};  // ul ur h v ll lr

bool covers(const Window* w, int row, int col) {
  return row >= w->top && row < w->top + w->outer_height && col >= w->left && col < w->left + w->outer_width;
}

// A window's picture holds outer_width * outer_height cells row by row, indexed by screen
// position. A window 5 wide at top 2, left 10 keeps screen cell (3, 12) at (3 - 2) * 5 + 2 = 7.
Cell& own_cell(Window* w, int row, int col) {
  const int at = (row - w->top) * w->outer_width + (col - w->left);
  // Callers clip to the window first; a cell outside it is a fault of theirs.
  assert(at >= 0 && static_cast<size_t>(at) < w->cells.size());
  return w->cells[static_cast<size_t>(at)];
}

// The topmost window at a screen cell, or nullptr for the background.
Window* owner(int row, int col) {
  // Searched from the newest, so the first hit is the window on top.
  for (auto it = g_stack.rbegin(); it != g_stack.rend(); ++it)
    if (covers(*it, row, col)) return *it;
  return nullptr;
}

// Returned by reference so that screen_put can change the source as well as the screen.
Cell& shown_source(int row, int col) {
  Window* w = owner(row, col);
  return w != nullptr ? own_cell(w, row, col) : g_background[row][col];
}

// Writes a cell of w at screen position row, col without presenting.
void set_window_cell(Window* w, int row, int col, Cell cell) {
  own_cell(w, row, col) = cell;
  // The screen changes only where w is on top. A covered part stays in w's picture and appears
  // when the windows above it close.
  if (owner(row, col) == w) video_memory().cells[row][col] = cell;
}

// Blanks the whole outer area in the text attribute. A bordered window then gets its edges and,
// last, its corners, which would otherwise be overwritten by the edges.
void draw_frame(Window* w) {
  const Cell blank{' ', w->text_attr};
  for (int r = 0; r < w->outer_height; ++r)
    for (int c = 0; c < w->outer_width; ++c) own_cell(w, w->top + r, w->left + c) = blank;
  if (!w->bordered) return;
  const uint8_t a = w->border_attr;
  const int bottom = w->top + w->outer_height - 1;
  const int right = w->left + w->outer_width - 1;
  for (int c = w->left + 1; c < right; ++c) {
    own_cell(w, w->top, c) = Cell{g_box[2], a};
    own_cell(w, bottom, c) = Cell{g_box[2], a};
  }
  for (int r = w->top + 1; r < bottom; ++r) {
    own_cell(w, r, w->left) = Cell{g_box[3], a};
    own_cell(w, r, right) = Cell{g_box[3], a};
  }
  own_cell(w, w->top, w->left) = Cell{g_box[0], a};
  own_cell(w, w->top, right) = Cell{g_box[1], a};
  own_cell(w, bottom, w->left) = Cell{g_box[4], a};
  own_cell(w, bottom, right) = Cell{g_box[5], a};
}

// Both the background and the video memory are blanked, so no cell of an earlier run can reappear
// when a window closes.
void reset_screen() {
  for (Window* w : g_stack) delete w;
  g_stack.clear();
  Screen& s = video_memory();
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      g_background[r][c] = Cell{};
      s.cells[r][c] = Cell{};
    }
  s.cursor_row = 0;
  s.cursor_col = 0;
  s.cursor_visible = true;
}

}  // namespace

bool window_is_open(const Window* w) {
  return w != nullptr && std::find(g_stack.begin(), g_stack.end(), w) != g_stack.end();
}

// Coordinates are relative to the text area; anything outside it, the border included, is dropped.
void window_put(Window* w, int row, int col, Cell cell) {
  if (row < 0 || row >= w->height || col < 0 || col >= w->width) return;
  set_window_cell(w, w->text_top + row, w->text_left + col, cell);
}

// Writes into the topmost covering window's picture, or into the background, so screen and source
// stay equal. The change disappears with that window.
void screen_put(int row, int col, Cell cell) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  shown_source(row, col) = cell;
  video_memory().cells[row][col] = cell;
}

// Clamped because wn_printf can leave the window cursor one past the last row or column until the
// next character scrolls or wraps.
void window_follow_cursor(Window* w) {
  if (!w->sync) return;
  int row = std::min(w->cursor_row, w->height - 1);
  int col = std::min(w->cursor_col, w->width - 1);
  vid_setcursor(0, w->text_top + row, w->text_left + col);
}

// The border characters go back to the single-line set too, so a fresh start does not keep an
// earlier wn_boxchars.
void wn_startup() {
  reset_screen();
  const uint8_t single[6] = {218, 191, 196, 179, 192, 217};
  std::copy(single, single + 6, g_box);
  vid_changed();
}

void wn_shutdown() {
  reset_screen();
  vid_changed();
  if (front_end() != nullptr) front_end()->shutdown();
}

void wn_boxchars(uint8_t ul, uint8_t ur, uint8_t h, uint8_t v, uint8_t ll, uint8_t lr) {
  g_box[0] = ul;
  g_box[1] = ur;
  g_box[2] = h;
  g_box[3] = v;
  g_box[4] = ll;
  g_box[5] = lr;
}

// A bordered window is two cells wider and higher than its text area, which starts one cell in.
// Page 0 at row 2, col 10, width 20, height 3 spans rows 2..6 and columns 10..31, with text from
// row 3, col 11.
Window* wn_create(int page, int row, int col, int width, int height, uint8_t text_attr, uint8_t border_attr) {
  if (static_cast<int>(g_stack.size()) >= kMaxWindows) return nullptr;
  if (width < 1 || height < 1 || width > kScreenCols || height > kScreenRows) return nullptr;
  const bool bordered = page != kPageNoBorder;
  const int frame = bordered ? 2 : 0;
  // The whole outer box must fit: a window is never clipped.
  if (row < 0 || col < 0 || row + height + frame > kScreenRows || col + width + frame > kScreenCols)
    return nullptr;

  auto* w = new Window;
  w->bordered = bordered;
  w->top = row;
  w->left = col;
  w->outer_width = width + frame;
  w->outer_height = height + frame;
  w->text_top = row + frame / 2;
  w->text_left = col + frame / 2;
  w->width = width;
  w->height = height;
  w->text_attr = text_attr;
  w->border_attr = border_attr;
  const int cells = w->outer_width * w->outer_height;
  w->cells.assign(static_cast<size_t>(cells), Cell{});
  w->serial = g_next_serial++;
  draw_frame(w);
  g_stack.push_back(w);
  Screen& s = video_memory();
  // A new window is on top, so each of its cells goes straight to the screen.
  for (int r = w->top; r < w->top + w->outer_height; ++r)
    for (int c = w->left; c < w->left + w->outer_width; ++c) s.cells[r][c] = own_cell(w, r, c);
  vid_changed();
  return w;
}

// The window leaves the stack before its rectangle is recomposed, so each cell comes from the
// windows still open or the background, and a newer window over it stays whole.
void wn_close(Window* w) {
  auto it = std::find(g_stack.begin(), g_stack.end(), w);
  if (it == g_stack.end()) return;
  g_stack.erase(it);
  Screen& s = video_memory();
  for (int r = w->top; r < w->top + w->outer_height; ++r)
    for (int c = w->left; c < w->left + w->outer_width; ++c) s.cells[r][c] = shown_source(r, c);
  delete w;
  vid_changed();
}

uint64_t wn_mark() { return g_next_serial; }

// Collected first, because wn_close erases from g_stack; the windows are then closed newest first.
void wn_close_since(uint64_t mark) {
  std::vector<Window*> newer;
  for (Window* w : g_stack)
    if (w->serial >= mark) newer.push_back(w);
  for (auto it = newer.rbegin(); it != newer.rend(); ++it) wn_close(*it);
}

void wn_title(Window* w, std::string_view text) {
  if (!window_is_open(w)) return;
  wn_titlea(w, text, w->border_attr);
}

void wn_titlea(Window* w, std::string_view text, uint8_t attr) {
  if (!window_is_open(w) || !w->bordered || text.empty()) return;
  const int inner = w->outer_width - 2;
  const int len = static_cast<int>(text.size());
  if (len > inner) return;
  // Centred between the corners: with 18 inner cells and a 5-character title, it starts at inner
  // cell (18 - 5) / 2 = 6, counting from 0.
  const int start = w->left + 1 + (inner - len) / 2;
  for (int i = 0; i < len; ++i)
    set_window_cell(w, w->top, start + i, Cell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr});
  vid_changed();
}

void wn_putsa(Window* w, int row, int col, std::string_view text, uint8_t attr) {
  if (!window_is_open(w)) return;
  for (size_t i = 0; i < text.size(); ++i)
    window_put(w, row, col + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), attr});
  vid_changed();
}

void wn_puts(Window* w, int row, int col, std::string_view text) {
  if (!window_is_open(w)) return;
  wn_putsa(w, row, col, text, w->text_attr);
}

void wn_putca(Window* w, int row, int col, uint8_t ch, uint8_t attr) {
  if (!window_is_open(w)) return;
  window_put(w, row, col, Cell{ch, attr});
  vid_changed();
}

void wn_putc(Window* w, int row, int col, uint8_t ch) {
  if (!window_is_open(w)) return;
  wn_putca(w, row, col, ch, w->text_attr);
}

void wn_locate(Window* w, int row, int col) {
  if (!window_is_open(w)) return;
  w->cursor_row = std::clamp(row, 0, w->height - 1);
  w->cursor_col = std::clamp(col, 0, w->width - 1);
  window_follow_cursor(w);
}

namespace {
// Reads the rows from the window's own picture, so rows hidden under other windows scroll too; the
// last row is blanked.
void scroll_up(Window* w) {
  for (int r = 1; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c)
      window_put(w, r - 1, c, own_cell(w, w->text_top + r, w->text_left + c));
  for (int c = 0; c < w->width; ++c) window_put(w, w->height - 1, c, Cell{' ', w->text_attr});
}
}  // namespace

void wn_printf(Window* w, const char* format, ...) {
  if (!window_is_open(w) || format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A null buffer only measures. The list is copied because a va_list cannot be used twice, and
  // the second call writes the n characters plus the terminating zero. An error or an empty result
  // leaves the text empty.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);

  for (char ch : text) {
    if (ch == '\n') {
      w->cursor_col = 0;
      ++w->cursor_row;
      continue;
    }
    if (ch == '\r') {
      w->cursor_col = 0;
      continue;
    }
    // Scrolling waits for the next character, so a last line that ends in
    // '\n' does not push the window's text up.
    if (w->cursor_row >= w->height) {
      scroll_up(w);
      w->cursor_row = w->height - 1;
    }
    window_put(w, w->cursor_row, w->cursor_col, Cell{static_cast<uint8_t>(ch), w->text_attr});
    if (++w->cursor_col >= w->width) {
      w->cursor_col = 0;
      ++w->cursor_row;
    }
  }
  vid_changed();
  window_follow_cursor(w);
}

void wn_clr(Window* w) {
  if (!window_is_open(w)) return;
  for (int r = 0; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c) window_put(w, r, c, Cell{' ', w->text_attr});
  w->cursor_row = 0;
  w->cursor_col = 0;
  vid_changed();
  window_follow_cursor(w);
}

void wn_sync(Window* w, int flag) {
  if (!window_is_open(w)) return;
  w->sync = flag != 0;
}

// Writes nothing while the cursor is hidden, since its position then lies off the screen.
void vid_putcells(int /*page*/, uint8_t ch, uint8_t attr, int count) {
  const Screen& s = video_memory();
  if (!s.cursor_visible) return;
  // A linear position lets the count run across row ends. From row 24, col 78 a count of 5 writes
  // only 2 cells.
  int pos = s.cursor_row * kScreenCols + s.cursor_col;
  const int end = std::min(pos + std::max(count, 0), kScreenRows * kScreenCols);
  for (; pos < end; ++pos) screen_put(pos / kScreenCols, pos % kScreenCols, Cell{ch, attr});
  vid_changed();
}

namespace {
std::string g_console_text;
}  // namespace

const std::string& vid_console_text() { return g_console_text; }

void vid_teletype(uint8_t ch) {
  g_console_text += static_cast<char>(ch);
  if (g_console_text.size() > 4000) g_console_text.erase(0, g_console_text.size() - 4000);
  Screen& s = video_memory();
  // With the cursor hidden, output starts at column 0 of the bottom row.
  int row = s.cursor_visible ? s.cursor_row : kScreenRows - 1;
  int col = s.cursor_visible ? s.cursor_col : 0;
  if (ch == '\r') {
    col = 0;
  } else if (ch == '\n') {
    ++row;
  } else if (ch == '\b') {
    col = std::max(col - 1, 0);
  } else {
    screen_put(row, col, Cell{ch, s.cells[row][col].attr});
    if (++col >= kScreenCols) {
      col = 0;
      ++row;
    }
  }
  // Reached by a line feed or a wrap on the last row. Moving the rows through screen_put also
  // moves the scrolled cells into whatever window or background shows them, and the freed bottom
  // row becomes blank in attribute 7.
  if (row >= kScreenRows) {
    for (int r = 1; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c) screen_put(r - 1, c, s.cells[r][c]);
    for (int c = 0; c < kScreenCols; ++c) screen_put(kScreenRows - 1, c, Cell{});
    row = kScreenRows - 1;
  }
  // vid_setcursor also makes the cursor visible again and presents the screen.
  vid_setcursor(0, row, col);
}
