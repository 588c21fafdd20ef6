// The DOS console keys and bell.
#include <gtest/gtest.h>

#include "platform/textwin/console.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

TEST(DosGetkey, CodesOfOrdinaryAndExtendedKeys) {
  struct Case {
    int key;  // as kb_getkey gives it
    int expected;
  } cases[] = {
      {kKeyEnter, 13},
      {kKeyEsc, 27},
      {kb_fkey(1), kDosF1},
      {kb_fkey(2), 188},
      {kb_fkey(6), kDosF6},
      {kKeyUp, 200},
      {kKeyPgUp, 201},
      {kKeyDown, 208},
      {kKeyPgDn, 209},
      {kKeyDel, 211},
      {kKeyHome, kDosHome},
      {kKeyShiftTab, 128 + 15},
      {kb_code('a' - 'a' + 30, 'a'), 'a'},
      {kb_code(2, '1'), '1'},
      {130, 2},
      {255, 127},
      {kKeyBackspace, 8},
      {kb_code(kScanUp, 0xE0), 200},  // the grey arrow
      {224, 224 & 0x7F},              // α typed as a character, not a grey key
  };
  for (const auto& c : cases) {
    ScriptedSession s;
    s->push_key(c.key);
    EXPECT_EQ(dos_getkey(), c.expected) << std::hex << c.key;
  }
}

TEST(DosGetkey, LineFeedsAreSkipped) {
  ScriptedSession s;
  s->push_key(kb_code(kScanEnter, 10));
  s->push_key(138);  // 138 & 127 is a line feed too
  s->push_key(kb_code(2, '1'));
  EXPECT_EQ(dos_getkey(), '1');
  EXPECT_FALSE(dos_keywaiting());
}

TEST(DosPrint, BellRingsTheFrontEndAndTextGoesToTheCursor) {
  ScriptedSession s;
  dos_print("\a");
  EXPECT_EQ(s->bells(), 1);
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(s->text(r), std::string(80, ' '));
  vid_setcursor(0, 3, 78);
  dos_print("abc\r\nd");
  EXPECT_EQ(s->text(3, 78, 2), "ab");
  EXPECT_EQ(s->char_at(4, 0), 'c');  // wrapped
  EXPECT_EQ(s->char_at(5, 0), 'd');  // after the carriage return and line feed
  EXPECT_EQ(s->cursor_row(), 5);
  EXPECT_EQ(s->cursor_col(), 1);
}

TEST(DosPrint, ScrollsAtTheBottom) {
  ScriptedSession s;
  vid_setcursor(0, 0, 0);
  dos_print("top");
  vid_setcursor(0, 24, 0);
  dos_print("last\r\nnew");
  EXPECT_EQ(s->text(23, 0, 4), "last");
  EXPECT_EQ(s->text(24, 0, 4), "new ");
  EXPECT_EQ(s->text(0, 0, 3), "   ");  // "top" went off the screen
  EXPECT_NE(vid_console_text().find("last\r\nnew"), std::string::npos);
}

}  // namespace
