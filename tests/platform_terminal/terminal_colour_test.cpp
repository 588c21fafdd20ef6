// PC attributes on colour and monochrome terminals.
#include <gtest/gtest.h>

#include "platform/terminal/terminal_colour.h"

namespace {

// curses numbers: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white.
TEST(TerminalColour, AttributesToStyles) {
  struct Case {
    uint8_t attr;
    ColourMode mode;
    TermStyle expected;
  } cases[] = {
      {23, ColourMode::kColour16, {7, 4, false, false, false}},   // grey on blue
      {29, ColourMode::kColour16, {13, 4, false, false, false}},  // light magenta on blue
      {29, ColourMode::kColour8, {5, 4, true, false, false}},     // bright as bold
      {117, ColourMode::kColour16, {5, 7, false, false, false}},  // magenta on grey
      {28, ColourMode::kColour16, {9, 4, false, false, false}},   // light red
      {30, ColourMode::kColour8, {3, 4, true, false, false}},     // yellow = bold brown
      {1, ColourMode::kColour16, {4, 0, false, false, false}},
      {0x8F, ColourMode::kColour16, {15, 0, false, false, true}},  // bit 7 blinks
      {117, ColourMode::kMono, {-1, -1, false, true, false}},      // highlight: reverse
      {126, ColourMode::kMono, {-1, -1, true, true, false}},
      {23, ColourMode::kMono, {-1, -1, false, false, false}},
      {31, ColourMode::kMono, {-1, -1, true, false, false}},
  };
  for (const Case& c : cases) {
    const TermStyle s = style_of(c.attr, c.mode);
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(s.fg, c.expected.fg);
    EXPECT_EQ(s.bg, c.expected.bg);
    EXPECT_EQ(s.bold, c.expected.bold);
    EXPECT_EQ(s.reverse, c.expected.reverse);
    EXPECT_EQ(s.blink, c.expected.blink);
  }
}

TEST(TerminalColour, ModeFromTheTerminalAndNoColor) {
  struct Case {
    const char* no_color;
    bool has;
    int colours;
    ColourMode expected;
  } cases[] = {
      {nullptr, true, 256, ColourMode::kColour16}, {nullptr, true, 16, ColourMode::kColour16},
      {nullptr, true, 8, ColourMode::kColour8},    {nullptr, false, 0, ColourMode::kMono},
      {"1", true, 256, ColourMode::kMono},         {"", true, 256, ColourMode::kColour16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_colour_mode(c.no_color, c.has, c.colours), c.expected)
        << (c.no_color ? c.no_color : "unset") << " " << c.colours;
}

}  // namespace
