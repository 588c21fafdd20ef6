// Texts of the terminal front end: the size notice, the console text repeated
// after the screen, and the refusal of a terminal that cannot place its cursor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/terminal_front_end.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "|";
  return out;
}

// However small the terminal, the notice fits it and names the size needed;
// with room it says everything.
TEST(SizeNotice, SaysTheSizeNeededInTheRoomThereIs) {
  const struct {
    int cols, lines;
    const char* expected;
  } cases[] = {
      {79, 25,
       "This program needs a terminal of at least 80x25; this one is 79x25.|Please enlarge the window.|"},
      {40, 20,
       "This program needs a terminal of at|least 80x25; this one is 40x20.|Please enlarge the window.|"},
      {40, 2, "Needs at least 80x25; this is 40x2.|Please enlarge it.|"},
      {20, 2, "Needs at least|80x25; this is 20x2.|"},
      {20, 1, "Needs 80x25|"},
      {8, 1, "80x25|"},
      {3, 1, "80x|"},  // less than the size itself: as much of it as fits
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = size_notice(c.cols, c.lines);
    EXPECT_EQ(joined(lines), c.expected) << c.cols << "x" << c.lines;
    EXPECT_LE(static_cast<int>(lines.size()), c.lines);
    for (const std::string& l : lines) EXPECT_LE(static_cast<int>(l.size()), c.cols) << l;
  }
  // Every size from one column up names the size needed whole once it fits.
  for (int cols = 5; cols < 80; ++cols)
    for (int lines = 1; lines <= 25; ++lines)
      EXPECT_NE(joined(size_notice(cols, lines)).find("80x25"), std::string::npos) << cols << "x" << lines;
}

// Line ends written to the console end lines on the terminal; they are not
// shown as the code page's glyphs (◙ for LF, ♪ for CR).
TEST(ConsoleText, LineEndsEndLines) {
  const struct {
    const char* what;
    std::string console;
    bool utf8;
    std::string expected;
  } cases[] = {
      {"program directory message", "\nSwitch to the program directory prior to running TALHNDH.EXE.", true,
       "Switch to the program directory prior to running TALHNDH.EXE.\n"},
      {"fatal box fallback", "\aNot enough memory.\r\n", true, "Not enough memory.\n"},
      {"two error boxes", "\aDrive not ready.\r\n\aDrive not ready.\r\n", true,
       "Drive not ready.\nDrive not ready.\n"},
      {"LF CR and lone CR", "one\n\rtwo\rthree", true, "one\ntwo\nthree\n"},
      {"blank line kept between texts", "a\r\n\r\nb\r\n", true, "a\n\nb\n"},
      {"only line ends and bells", "\a\r\n\a", true, ""},
      {"code page 437 letters",
       "Caf\x82 \x9c"
       "5",
       true, "Café £5\n"},
      {"without UTF-8",
       "Caf\x82 \x9c"
       "5\r\n",
       false, "Caf? ?5\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(console_text_for_terminal(c.console, c.utf8), c.expected) << c.what;
}

class TermVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TERM");
    had_ = t != nullptr;
    if (had_) saved_ = t;
  }
  void TearDown() override {
    if (had_)
      setenv("TERM", saved_.c_str(), 1);
    else
      unsetenv("TERM");
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(TermVariable, TerminalsThatCannotPlaceTheCursorAreRefused) {
  if (!std::filesystem::exists("/usr/share/terminfo/d/dumb") &&
      !std::filesystem::exists("/lib/terminfo/d/dumb"))
    GTEST_SKIP() << "no terminfo entry for dumb";
  setenv("TERM", "dumb", 1);
  EXPECT_NE(terminal_type_refusal().find("cannot"), std::string::npos) << terminal_type_refusal();
  EXPECT_NE(terminal_type_refusal().find("\"dumb\""), std::string::npos);
  setenv("TERM", "no-such-terminal-type", 1);
  EXPECT_NE(terminal_type_refusal().find("is not known"), std::string::npos) << terminal_type_refusal();
  unsetenv("TERM");
  EXPECT_NE(terminal_type_refusal().find("TERM is not set"), std::string::npos) << terminal_type_refusal();
  setenv("TERM", "xterm", 1);
  EXPECT_EQ(terminal_type_refusal(), "");
  setenv("TERM", "vt100", 1);
  EXPECT_EQ(terminal_type_refusal(), "");
}

}  // namespace
