#include "platform/terminal/terminal_colour.h"

int curses_colour(int pc_colour) {
  // PC order: black blue green cyan red magenta brown grey; curses swaps
  // blue and red, cyan and yellow.
  static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pc_colour & 7] + (pc_colour & 8);
}

TermStyle style_of(uint8_t attr, ColourMode mode) {
  TermStyle s;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColourMode::kColour16:
      s.fg = curses_colour(fg);
      s.bg = curses_colour(bg);
      break;
    case ColourMode::kColour8:
      s.fg = curses_colour(fg & 7);
      s.bg = curses_colour(bg);
      s.bold = (fg & 8) != 0;
      break;
    case ColourMode::kMono:
      // Bars, entry fields and marked lines are the colours on light grey;
      // without colour they stand out in reverse video.
      s.reverse = bg == 7;
      s.bold = (fg & 8) != 0;
      break;
  }
  return s;
}

ColourMode choose_colour_mode(const char* no_color, bool has_colours, int colours) {
  if ((no_color != nullptr && no_color[0] != '\0') || !has_colours || colours < 8) return ColourMode::kMono;
  return colours >= 16 ? ColourMode::kColour16 : ColourMode::kColour8;
}
