/*
 * Keeps one progress window at a time: open_progress_window creates it and records its width,
 * show_progress writes a line into it, and close_progress_window closes it and clears the pointer
 * so it can be reopened.
 */
#include "core/progress.h"

#include "core/main_screen.h"
#include "core/services.h"
#include "platform/textwin/textwin.h"

Window* progress_window = nullptr;

namespace {
int g_width = 34;
}

void open_progress_window(int width, int col) {
  if (progress_window) return;
  progress_window = wn_create(0, 13, col, width, 3, window_colour, border_colour);
  if (!progress_window) fatal_end(FatalMessage::kNoWindow, 0);
  g_width = width;
}

void show_progress(const std::string& text) {
  if (!progress_window) return;
  std::string line = text;
  // Pads with blanks to two less than the width, so a short message covers a longer earlier one
  // (34 wide: 32 characters).
  if (static_cast<int>(line.size()) < g_width - 2) line.resize(static_cast<std::size_t>(g_width - 2), ' ');
  wn_puts(progress_window, 1, 2, line);
}

void close_progress_window() {
  wn_close(progress_window);
  progress_window = nullptr;
}
