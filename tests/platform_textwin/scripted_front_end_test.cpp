// The scripted front end fails a test at once when its keys run out.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

// The exception carries the screen as it stood, both from screen_text() and inside what(), so a
// script that runs dry shows where it stopped.
TEST(ScriptedFrontEnd, RunningOutOfKeysThrowsWithTheScreen) {
  ScriptedSession s;
  Window* w = wn_create(0, 0, 0, 20, 1, 23, 29);
  wn_puts(w, 0, 0, "Where it stood");
  wn_title(w, " T ");
  s->push_keys("Enter");
  EXPECT_EQ(kb_getkey(), kKeyEnter);
  // A try block rather than EXPECT_THROW, so the caught exception can be inspected.
  try {
    kb_getkey();
    FAIL() << "no exception";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(e.screen_text().find("Where it stood"), std::string::npos);
    // The screen text is UTF-8, box characters included.
    EXPECT_NE(e.screen_text().find("\u250C\u2500"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Where it stood"), std::string::npos);
  }
}

TEST(ScriptedFrontEnd, KeyNamesAndScripts) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"Enter", kKeyEnter},
               {"esc", kKeyEsc},
               {"F1", kb_fkey(1)},
               {"f10", kb_fkey(10)},
               {"ShiftTab", kKeyShiftTab},
               {"PgDn", kKeyPgDn},
               {"Del", kKeyDel},
               {"F11", -1},
               {"Return", -1},
               {"F", -1}};
  // Names match without regard to case; F11, a misspelt name and a bare "F" all give -1.
  for (const Case& c : cases) EXPECT_EQ(key_from_name(c.name), c.code) << c.name;

  ScriptedSession s;
  EXPECT_THROW(s->push_keys("Enter Retrun"), std::invalid_argument);
  EXPECT_THROW(s->push_script("a{Enter"), std::invalid_argument);
  ScriptedSession t;
  // Plain characters become their keyboard codes, braces hold space-separated key names, and the
  // trailing space becomes kKeySpace.
  t->push_script("aZ{Down Up}1 ");
  const int expected[] = {kb_code(30, 'a'), kb_code(44, 'Z'), kKeyDown, kKeyUp, kb_code(2, '1'), kKeySpace};
  for (int e : expected) EXPECT_EQ(kb_getkey(), e);
  EXPECT_FALSE(kb_keywaiting());
}

TEST(ScriptedFrontEnd, KeyboardCodesOfTypedCharacters) {
  struct Case {
    unsigned char ch;
    int code;
  } cases[] = {{'a', 0x1E61}, {'A', 0x1E41}, {'1', 0x0231}, {'!', 0x0221},  {'0', 0x0B30},
               {'-', 0x0C2D}, {'/', 0x352F}, {'?', 0x353F}, {' ', 0x3920},  {'\r', 0x1C0D},
               {27, 0x011B},  {8, 0x0E08},   {9, 0x0F09},   {'\\', 0x2B5C}, {130, 130}};
  // Each code is the scan code times 256 plus the character, as kb_code builds it: 'a' is 0x1E61,
  // that is scan 30 and 0x61; 130 gets no scan code and stays 130.
  for (const Case& c : cases) EXPECT_EQ(kb_code_of_char(c.ch), c.code) << int(c.ch);
}

}  // namespace
