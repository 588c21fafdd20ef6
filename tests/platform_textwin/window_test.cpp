// Windows over the cell buffer: geometry, borders, titles, text and the
// layering when windows are closed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr uint8_t kBack = 1, kText = 23, kBorder = 29;

// The main screen's shaded background.
void shade_screen() {
  for (int r = 0; r < kScreenRows; ++r) {
    vid_setcursor(0, r, 0);
    vid_putcells(0, 176, kBack, kScreenCols);
  }
}

using Cells = std::vector<Cell>;
// Copies the whole cell grid row by row, so two snapshots compare cell for cell.
Cells snapshot() {
  const Screen& s = vid_screen();
  return Cells(&s.cells[0][0], &s.cells[0][0] + kScreenRows * kScreenCols);
}

struct Placement {
  int row, col, width, height;
  const char* text;
};
// Three windows that overlap each other: A under B under C, C also over A.
const std::array<Placement, 3> kWindows = {
    {{2, 2, 30, 8, "AAAA"}, {5, 20, 30, 8, "BBBB"}, {8, 10, 40, 6, "CCCC"}}};

// Fills every text row with the window's first letter, so each visible cell shows which window
// lies on top there.
Window* open(const Placement& s) {
  Window* w = wn_create(0, s.row, s.col, s.width, s.height, kText, kBorder);
  EXPECT_NE(w, nullptr);
  for (int r = 0; r < s.height; ++r) wn_puts(w, r, 0, std::string(static_cast<size_t>(s.width), s.text[0]));
  return w;
}

// The screen with only the windows `open_ones` (indexes into kWindows), opened in order.
Cells reference(const std::vector<int>& open_ones) {
  ScriptedSession s;
  shade_screen();
  for (int i : open_ones) open(kWindows[static_cast<size_t>(i)]);
  return snapshot();
}

TEST(Windows, AnyCloseOrderLeavesExactlyTheRemainingWindows) {
  std::array<int, 3> order = {0, 1, 2};
  // next_permutation starting from the sorted order visits all six close orders of three windows.
  do {
    std::vector<Cells> expected;  // expected[k]: after k closes
    std::vector<int> remaining = {0, 1, 2};
    // The expected screens are built before the session under test, each in its own session.
    for (int k = 1; k <= 3; ++k) {
      remaining.erase(std::find(remaining.begin(), remaining.end(), order[static_cast<size_t>(k - 1)]));
      expected.push_back(reference(remaining));
    }
    ScriptedSession s;
    shade_screen();
    const Cells before = snapshot();
    std::array<Window*, 3> w{};
    for (size_t i = 0; i < 3; ++i) w[i] = open(kWindows[i]);
    for (size_t k = 0; k < 3; ++k) {
      wn_close(w[static_cast<size_t>(order[k])]);
      SCOPED_TRACE("close order " + std::to_string(order[0]) + std::to_string(order[1]) +
                   std::to_string(order[2]) + ", after close " + std::to_string(k + 1));
      EXPECT_TRUE(snapshot() == expected[k]) << s->screen_text();
    }
    // After the last close the screen must equal the bare background again.
    EXPECT_TRUE(snapshot() == before);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Windows, ClosingAnOlderWindowKeepsTheNewerOneOnTop) {
  ScriptedSession s;
  shade_screen();
  Window* a = open(kWindows[0]);
  Window* b = open(kWindows[1]);
  wn_close(a);
  // B's top-left corner and text sit where A was.
  EXPECT_EQ(s->char_at(5, 20), 218);
  EXPECT_EQ(s->text(6, 21, 4), "BBBB");
  // A's place outside B shows the background again.
  EXPECT_EQ(s->cell(3, 3), (Cell{176, kBack}));
  wn_close(b);
  EXPECT_EQ(s->cell(6, 21), (Cell{176, kBack}));
}

TEST(Windows, TextWrittenUnderANewerWindowShowsWhenItCloses) {
  ScriptedSession s;
  Window* a = wn_create(0, 0, 0, 20, 5, kText, kBorder);
  Window* b = wn_create(0, 0, 0, 10, 3, kText, kBorder);
  wn_puts(a, 0, 0, "hidden");
  // B's text area starts at the same screen cell (1,1) as A's, so A's first text cell is hidden.
  EXPECT_EQ(s->char_at(1, 1), ' ');  // B's text area covers it
  wn_close(b);
  EXPECT_EQ(s->text(1, 1, 6), "hidden");
  wn_close(a);
}

// Direct writes go to the screen. When the window closes, its area gets back what lay under it:
// the bordered window of width 10 spans columns 0 to 11, so only columns 12 to 14 keep their 'x'.
TEST(Windows, DirectWritesLandInWhateverShows) {
  ScriptedSession s;
  Window* w = wn_create(0, 0, 0, 10, 1, kText, kBorder);
  vid_setcursor(0, 1, 0);
  vid_putcells(0, 'x', 7, 15);  // over the window's border, text and beyond
  EXPECT_EQ(s->text(1, 0, 15), std::string(15, 'x'));
  wn_close(w);
  // What was written over the window went with it; the rest stays.
  EXPECT_EQ(s->text(1, 0, 12), std::string(12, ' '));
  EXPECT_EQ(s->text(1, 12, 3), "xxx");
}

TEST(Windows, BorderAroundTheTextArea) {
  ScriptedSession s;
  // A bordered 5x2 window at (3,4) covers rows 3 to 6 and columns 4 to 10; its text area starts at
  // (4,5).
  Window* w = wn_create(0, 3, 4, 5, 2, kText, kBorder);
  ASSERT_NE(w, nullptr);
  const char* expected[] = {"\xDA\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3     \xB3", "\xB3     \xB3",
                            "\xC0\xC4\xC4\xC4\xC4\xC4\xD9"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(s->text(3 + r, 4, 7), expected[r]) << "row " << r;
  EXPECT_EQ(s->attr_at(3, 4), kBorder);
  EXPECT_EQ(s->attr_at(4, 5), kText);
  EXPECT_EQ(s->text(2, 4, 7), std::string(7, ' '));  // nothing outside
  EXPECT_EQ(s->char_at(4, 11), ' ');
  wn_puts(w, 0, 0, "hello");
  EXPECT_EQ(s->text(4, 5, 5), "hello");
}

TEST(Windows, BoxCharactersApplyToLaterWindows) {
  ScriptedSession s;
  Window* single = wn_create(0, 0, 0, 2, 1, kText, kBorder);
  // The six arguments land at top-left, top-right, top and bottom edges, sides, bottom-left and
  // bottom-right, as the checks below show; the window made earlier keeps its border.
  wn_boxchars(201, 187, 205, 186, 200, 188);
  Window* dbl = wn_create(0, 0, 10, 2, 1, kText, kBorder);
  EXPECT_EQ(s->text(0, 0, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(s->text(0, 10, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(s->text(2, 10, 4), "\xC8\xCD\xCD\xBC");
  EXPECT_EQ(s->char_at(1, 10), 186);
  wn_close(dbl);
  wn_close(single);
}

TEST(Windows, BorderlessWindowStartsAtItsPosition) {
  ScriptedSession s;
  // Without a border the text area starts at the given position itself, so row 24 is usable.
  Window* w = wn_create(kPageNoBorder, 24, 0, 80, 1, 7, 7);
  ASSERT_NE(w, nullptr);
  wn_puts(w, 0, 0, "status");
  EXPECT_EQ(s->text(24, 0, 6), "status");
  EXPECT_EQ(s->text(23, 0, 80), std::string(80, ' '));
}

TEST(Windows, TitleCentredOnTheTopBorder) {
  struct Case {
    int width;
    const char* title;
    const char* top;  // the top border as drawn
  } cases[] = {
      {8, " Hi ", "\xDA\xC4\xC4 Hi \xC4\xC4\xBF"},
      {7, " Hi ", "\xDA\xC4 Hi \xC4\xC4\xBF"},  // the odd place goes right
      {4, " Hi ", "\xDA Hi \xBF"},              // exactly fits between the corners
      {3, " Hi ", "\xDA\xC4\xC4\xC4\xBF"},      // too long: nothing
      {5, "", "\xDA\xC4\xC4\xC4\xC4\xC4\xBF"},
  };
  // With a four-character title, width 8 leaves 4 spare places, split 2 and 2; width 7 leaves 3,
  // split 1 left and 2 right; width 3 is too narrow, and no title is drawn.
  for (const Case& c : cases) {
    ScriptedSession s;
    Window* w = wn_create(0, 0, 0, c.width, 1, kText, kBorder);
    wn_title(w, c.title);
    EXPECT_EQ(s->text(0, 0, c.width + 2), c.top) << "width " << c.width << " title '" << c.title << "'";
    if (c.title[0] == ' ' && c.width >= 4) {
      // Column 2 keeps the border attribute whether it holds a fill character or a title
      // character.
      EXPECT_EQ(s->attr_at(0, 2), kBorder);
    }
  }
}

TEST(Windows, CreateRefusesWhatDoesNotFit) {
  struct Case {
    int page, row, col, width, height;
    bool made;
  } cases[] = {
      {0, 0, 0, 78, 23, true},
      {0, 0, 0, 79, 23, false},
      {0, 0, 0, 78, 24, false},
      {0, -1, 0, 5, 1, false},
      {0, 0, -1, 5, 1, false},
      {0, 22, 0, 5, 1, true},
      {0, 23, 0, 5, 1, false},
      {0, 0, 0, 0, 1, false},
      {0, 0, 0, 5, 0, false},
      {kPageNoBorder, 0, 0, 80, 25, true},
      {kPageNoBorder, 24, 79, 1, 1, true},
      {kPageNoBorder, 24, 79, 2, 1, false},
      {kPageNoBorder, 25, 0, 1, 1, false},
  };
  // A bordered window needs width+2 ≤ 80 and height+2 ≤ 25: 78x23 fits, while 79 or 24 does not.
  // At row 22 a height of 1 reaches row 24, but at row 23 it would need row 25. Borderless windows
  // may use the whole 80x25 grid.
  for (const Case& c : cases) {
    ScriptedSession s;
    Window* w = wn_create(c.page, c.row, c.col, c.width, c.height, kText, kBorder);
    EXPECT_EQ(w != nullptr, c.made) << c.page << " " << c.row << "," << c.col << " " << c.width << "x"
                                    << c.height;
  }
}

TEST(Windows, AtMostThirtyTwoOpenAndClosingMakesRoom) {
  ScriptedSession s;
  std::vector<Window*> open_ones;
  for (int i = 0; i < kMaxWindows; ++i) {
    // Each window sits at row i%20 and column i, so even the last one fits on the screen.
    open_ones.push_back(wn_create(0, i % 20, i, 3, 1, kText, kBorder));
    ASSERT_NE(open_ones.back(), nullptr) << i;
  }
  EXPECT_EQ(wn_create(0, 0, 0, 3, 1, kText, kBorder), nullptr);
  // Closing any one of them frees a slot for a new window.
  wn_close(open_ones[5]);
  EXPECT_NE(wn_create(0, 0, 0, 3, 1, kText, kBorder), nullptr);
}

TEST(Windows, TextIsCutAtTheRightEdgeAndAttributesApply) {
  ScriptedSession s;
  Window* w = wn_create(0, 0, 0, 5, 2, kText, kBorder);
  // Columns are relative to the text area: from column 2 only "abc" fits in the width of 5.
  wn_puts(w, 0, 2, "abcdef");
  EXPECT_EQ(s->text(1, 0, 7), "\xB3  abc\xB3");
  wn_putsa(w, 1, 0, "Z", 117);
  wn_putca(w, 1, 4, 'q', 30);
  wn_putc(w, 1, 1, 'y');
  EXPECT_EQ(s->cell(2, 1), (Cell{'Z', 117}));
  EXPECT_EQ(s->cell(2, 2), (Cell{'y', kText}));
  EXPECT_EQ(s->cell(2, 5), (Cell{'q', 30}));
  // Outside the text area nothing is written.
  wn_puts(w, 2, 0, "no");
  wn_puts(w, -1, 0, "no");
  wn_putc(w, 0, 5, 'n');
  EXPECT_EQ(s->text(3, 0, 7), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(s->text(0, 0, 7), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(s->char_at(1, 6), 179);
}

TEST(Windows, PrintfAtTheWindowCursorWrapsAndScrolls) {
  ScriptedSession s;
  Window* w = wn_create(0, 0, 0, 6, 2, kText, kBorder);
  wn_locate(w, 0, 2);
  // With a width of 6 and a start at column 2, four characters fill row 0 and the other five wrap
  // onto row 1.
  wn_printf(w, "%d-%s", 12, "abcdef");  // "12-abcdef": 4 on row 0, then wraps
  EXPECT_EQ(s->text(1, 1, 6), "  12-a");
  EXPECT_EQ(s->text(2, 1, 6), "bcdef ");
  // The newline from the last row scrolls the text up; the cursor ends after "next", at text
  // column 4, which is screen column 5.
  wn_printf(w, "\nnext");  // past the last row: the text moves up
  EXPECT_EQ(s->text(1, 1, 6), "bcdef ");
  EXPECT_EQ(s->text(2, 1, 6), "next  ");
  EXPECT_EQ(s->cursor_row(), 2);
  EXPECT_EQ(s->cursor_col(), 5);
  // Clearing blanks the text area and puts the cursor at its origin, screen (1,1).
  wn_clr(w);
  EXPECT_EQ(s->text(1, 1, 6), std::string(6, ' '));
  EXPECT_EQ(s->text(2, 1, 6), std::string(6, ' '));
  EXPECT_EQ(s->cursor_row(), 1);
  EXPECT_EQ(s->cursor_col(), 1);
}

TEST(Windows, UnsyncedWindowLeavesTheHardwareCursorAlone) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 5, 20, 3, kText, kBorder);
  vid_hidecursor();
  // While sync is off, writing leaves the hardware cursor as it was. Once sync is back on, locate
  // moves it to the text origin (6,6) plus (2,3), giving (8,9).
  wn_sync(w, 0);
  wn_locate(w, 1, 1);
  wn_printf(w, "x");
  EXPECT_FALSE(s->cursor_visible());
  EXPECT_EQ(s->char_at(7, 7), 'x');
  wn_sync(w, 1);
  wn_locate(w, 2, 3);
  EXPECT_TRUE(s->cursor_visible());
  EXPECT_EQ(s->cursor_row(), 8);
  EXPECT_EQ(s->cursor_col(), 9);
}

TEST(Windows, CursorAndCells) {
  ScriptedSession s;
  vid_setcursor(0, 24, 78);
  // From (24,78) only two cells remain before the end of the screen, so only two of the ten are
  // written.
  vid_putcells(0, 'z', 7, 10);  // stops at the end of the screen
  EXPECT_EQ(s->text(24, 76, 4), "  zz");
  vid_setcursor(0, 3, 79);
  vid_putcells(0, 'w', 7, 2);  // wraps to the next row
  EXPECT_EQ(s->char_at(3, 79), 'w');
  EXPECT_EQ(s->char_at(4, 0), 'w');
  EXPECT_EQ(s->char_at(4, 1), ' ');
  vid_hidecursor();
  EXPECT_FALSE(s->cursor_visible());
  // A hidden cursor reports one past the last row and column.
  EXPECT_EQ(s->cursor_row(), 25);
  EXPECT_EQ(s->cursor_col(), 80);
}

TEST(Windows, ShutdownClearsTheScreenAndReleasesTheTerminal) {
  ScriptedSession s;
  shade_screen();
  wn_create(0, 1, 1, 10, 3, kText, kBorder);
  wn_shutdown();
  EXPECT_TRUE(s->was_shut_down());
  EXPECT_EQ(s->text(0), std::string(80, ' '));
  EXPECT_EQ(s->attr_at(0, 0), 7);
}

TEST(Windows, ClosedAndNullWindowsAreIgnored) {
  ScriptedSession s;
  // Null windows and a window already closed are ignored; a second close leaves the screen
  // unchanged.
  wn_close(nullptr);
  wn_puts(nullptr, 0, 0, "x");
  wn_printf(nullptr, "x");
  wn_title(nullptr, "x");
  Window* w = wn_create(kPageNoBorder, 0, 0, 3, 1, kText, kBorder);
  wn_close(w);
  const Cells before = snapshot();
  wn_close(w);
  EXPECT_TRUE(snapshot() == before);
}

TEST(CenterText, OddBlankGoesRight) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"ab", 6, "  ab  "}, {"ab", 5, " ab  "},  {"", 3, "   "},
      {"abc", 3, "abc"},   {"abcd", 3, "abcd"}, {"a", 2, "a "},
  };
  // Blanks pad both sides and the odd one goes right; text as long as the width or longer comes
  // back unchanged. Both the string and the char-array forms return the filled buffer.
  for (const Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(center_text(c.text, out, c.width), c.expected) << c.text << "/" << c.width;
    char buf[16];
    EXPECT_STREQ(center_text(c.text, buf, c.width), c.expected);
  }
  std::string same = "xy";
  EXPECT_EQ(center_text(same, same, 6), "  xy  ");  // the text may be the buffer
}

}  // namespace
