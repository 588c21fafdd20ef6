// How a PC attribute looks on a terminal. Decided from what the terminal
// offers, once at start, and kept as data.
#pragma once

#include <cstdint>

enum class ColourMode { kMono, kColour8, kColour16 };

struct TermStyle {
  int fg = -1;  // curses colour number; -1 in kMono
  int bg = -1;
  bool bold = false;     // bright foreground on an 8-colour terminal, or in kMono
  bool reverse = false;  // kMono: light-grey background, the highlight colours
  bool blink = false;    // attribute bit 7
};

// The PC colour number (0..15) as a curses colour number (0..15).
int curses_colour(int pc_colour);
TermStyle style_of(uint8_t attr, ColourMode mode);
// kMono under NO_COLOR (set and not empty) or without colours; kColour16
// with at least 16 colours; kColour8 otherwise.
ColourMode choose_colour_mode(const char* no_color, bool has_colours, int colours);
