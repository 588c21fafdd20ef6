// The one window in which a long operation shows a one-line progress message.
#pragma once

#include <string>

struct Window;

extern Window* progress_window;

// Opens the progress window, `width` x 3 at screen row 13, column `col`, in the
// window and border colours, unless it is already open (a window that cannot
// be opened ends the run through fatal message 0).
void open_progress_window(int width = 34, int col = 22);
// Writes `text` at row 1, column 2 of the progress window, blanking the rest of that row.
void show_progress(const std::string& text);
// Closes it when open.
void close_progress_window();
