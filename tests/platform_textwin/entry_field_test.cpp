// Entry fields: every editing and ending key on each kind of field.
#include <gtest/gtest.h>

#include <string>

#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr uint8_t kText = 23, kField = 117;

struct Outcome {
  int result;
  std::string buffer;
  double value;
  int bells;
};

// Runs one field in a window at screen row 5, column 10 (text area at 6, 11),
// prompt "N: " at row 0, column 1, so the field starts at screen column 15.
Outcome run_int(const char* start, const char* script, int width = 4, int lo = 0, int hi = 9999) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_script(script);
  std::string buffer = start;
  int16_t target = -1;
  const int r = wn_gint(2, w, 0, 1, "N: ", kField, '_', &target, width, lo, hi, buffer, "", "");
  EXPECT_EQ(s->keys_left(), 0u) << "keys left over for " << script;
  return {r, buffer, static_cast<double>(target), s->bells()};
}

Outcome run_float(const char* start, const char* script, int width = 7, int decimals = 2, double lo = 0,
                  double hi = 9999) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_script(script);
  std::string buffer = start;
  float target = -1;
  const int r = wn_gfloat(2, w, 0, 1, "N: ", kField, '_', &target, width, decimals, lo, hi, buffer, "", "");
  EXPECT_EQ(s->keys_left(), 0u) << "keys left over for " << script;
  return {r, buffer, static_cast<double>(target), s->bells()};
}

Outcome run_text(const char* start, const char* script, int width = 5) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_script(script);
  std::string buffer = start;
  const int r = wn_gtext(2, w, 0, 1, "N: ", kField, '_', width, buffer, "", "");
  EXPECT_EQ(s->keys_left(), 0u) << "keys left over for " << script;
  return {r, buffer, 0, s->bells()};
}

struct Case {
  const char* start;
  const char* script;
  int result;
  const char* buffer;
  double value;
  int bells;
};

void check(const Case& c, const Outcome& o) {
  SCOPED_TRACE(std::string("start '") + c.start + "' keys " + c.script);
  EXPECT_EQ(o.result, c.result);
  EXPECT_EQ(o.buffer, c.buffer);
  EXPECT_DOUBLE_EQ(o.value, c.value);
  EXPECT_EQ(o.bells, c.bells);
}

TEST(EntryField, WholeNumberKeys) {
  const Case cases[] = {
      {"  12", "{Enter}", 13, "  12", 12, 0},
      {"  12", "5{Enter}", 13, "5   ", 5, 0},  // a typed first key replaces the number
      {"12", "{End}5{Enter}", 13, "125 ", 125, 0},
      {"12", "{Right}7{Enter}", 13, "17  ", 17, 0},  // overwrite
      {"12", "{Ins}{Right}7{Enter}", 13, "172 ", 172, 0},
      {"12", "{End}{Backspace}{Enter}", 13, "1   ", 1, 0},
      {"12", "{Home}{Del}{Enter}", 13, "2   ", 2, 0},
      {"12", "{Home}{Del}{Del}{Enter}", 13, "    ", 0, 0},        // empty holds 0
      {"12", "{Left}{Backspace}{Enter}", 13, "12  ", 12, 0},      // nothing left of the start
      {"12", "{End}{Right}{Right}9{Enter}", 13, "129 ", 129, 0},  // Right stops after the text
      {"12", "a5{Enter}", 13, "5   ", 5, 1},                      // refused letter; 5 still replaces
      {"", "-5{Enter}", 13, "-5  ", -5, 0},
      {"", "5-{Enter}", 13, "5   ", 5, 1},             // a sign only in front
      {"", "5.{Enter}", 13, "5   ", 5, 1},             // no point in a whole number
      {"", "12345{Enter}", 13, "1235", 1235, 0},       // a full field replaces its last place
      {"", "{Ins}12345{Enter}", 13, "1234", 1234, 1},  // inserting into a full field
      {"7", "{Esc}", 27, "7   ", 7, 0},
      {"7", "3{Tab}", kFieldTab, "3   ", 3, 0},
      {"7", "{ShiftTab}", kFieldShiftTab, "7   ", 7, 0},
      {"7", "{Up}", kFieldUp, "7   ", 7, 0},
      {"7", "{Down}", kFieldDown, "7   ", 7, 0},
      {"7", "{F1}{PgDn}{Enter}", 13, "7   ", 7, 2},           // other keys are refused
      {"", "-{Enter}{Backspace}4{Enter}", 13, "4   ", 4, 1},  // no digit: stays open
  };
  for (const Case& c : cases) check(c, run_int(c.start, c.script, 4, -10, 9999));
}

TEST(EntryField, NumberOutsideTheRangeKeepsTheFieldOpenWhateverEndsIt) {
  const Case cases[] = {
      {"5", "0{Enter}3{Enter}", 13, "3", 3, 1},  // one place, retyped at once
      {"5", "0{Esc}3{Esc}", 27, "3", 3, 1},      // Esc stores too, but only a valid number
      {"5", "0{Tab}{Down}{Up}4{Up}", kFieldUp, "4", 4, 3},
  };
  for (const Case& c : cases) check(c, run_int(c.start, c.script, 1, 1, 9));
  // The number must also fit sixteen bits, whatever the range says.
  check({"", "40000{Enter}{Backspace}{Enter}", 13, "4000  ", 4000, 1},
        run_int("", "40000{Enter}{Backspace}{Enter}", 6, -100000, 100000));
  check({"", "-32768{Enter}", 13, "-32768", -32768, 0}, run_int("", "-32768{Enter}", 6, -100000, 100000));
}

TEST(EntryField, WholeNumberWidthIsAtMostSix) {
  // Six places, the last one retyped; 123458 is out of range and stays open.
  const Outcome o = run_int("", "12345678{Enter}{Home}{Del}{Del}{Enter}", 9, 0, 30000);
  EXPECT_EQ(o.buffer, "3458  ");
  EXPECT_EQ(o.value, 3458);
  EXPECT_EQ(o.bells, 1);
}

TEST(EntryField, DecimalKeys) {
  const Case cases[] = {
      {"", "12.5{Enter}", 13, "12.5   ", 12.5, 0},
      {"", "1.234{Enter}", 13, "1.23   ", 1.23f, 1},  // two decimals at most
      {"", "1.2.{Enter}", 13, "1.2    ", 1.2f, 1},    // one point
      {"", ".5{Enter}", 13, ".5     ", 0.5, 0},
      {"", ".{Enter}{Backspace}{Enter}", 13, "       ", 0, 1},  // a lone point is no number
      {"   3.50", "{Esc}", 27, "   3.50", 3.5, 0},
      {"   3.50", "{Right}{Right}{Right}{Right}{Right}{Del}{Enter}", 13, "   3.0 ", 3, 0},
      {"", "-1{Enter}{Home}{Del}{Enter}", 13, "1      ", 1, 1},  // below the lowest
      {"", "9999.01{Enter}{Backspace}{Backspace}{Backspace}{Enter}", 13, "9999   ", 9999, 1},
  };
  for (const Case& c : cases) check(c, run_float(c.start, c.script));
  check({"", "1.5{Enter}", 13, "15     ", 15, 1},
        run_float("", "1.5{Enter}", 7, 0));  // no decimals: no point
}

TEST(EntryField, TextKeys) {
  const Case cases[] = {
      {"AB   ", "{Enter}", 13, "AB   ", 0, 0},
      {"AB", "X{Enter}", 13, "XB   ", 0, 0},  // text is overwritten, not replaced
      {"AB", "{End}CDEFG{Enter}", 13, "ABCDG", 0, 0},
      {"AB", "{Ins}Z{Enter}", 13, "ZAB  ", 0, 0},
      {"ABCD", "{Ins}{End}xy{Enter}", 13, "ABCDx", 0, 1},
      {"AB", "{Right}{Right}{Right}Q{Enter}", 13, "ABQ  ", 0, 0},
      {"AB", "{Home}{Left}{Backspace}{Enter}", 13, "AB   ", 0, 0},
      {"A B", "{Home}{Del}{Del}{Enter}", 13, "B    ", 0, 0},
      {"ABCDEFG", "{Esc}", 27, "ABCDE", 0, 0},  // cut to the width
      {"", "a b{Tab}", kFieldTab, "a b  ", 0, 0},
      {"", "1-.x{ShiftTab}", kFieldShiftTab, "1-.x ", 0, 0},
      {"Q", "{F2}{Up}", kFieldUp, "Q    ", 0, 1},
  };
  for (const Case& c : cases) check(c, run_text(c.start, c.script));
}

TEST(EntryField, TextTakesCodePageLettersButNoControlCharacters) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_key(130);                       // é typed through the keypad
  s->push_key(kb_code(30, 1));            // Ctrl+A
  s->push_key(224);                       // α, character 224 without a scan code
  s->push_key(kb_code(kScanLeft, 0xE0));  // the grey Left key
  s->push_key('z');
  s->push_keys("Enter");
  std::string buffer;
  EXPECT_EQ(wn_gtext(2, w, 0, 0, "", kField, ' ', 4, buffer), 13);
  EXPECT_EQ(buffer, "\x82z  ");
  EXPECT_EQ(s->bells(), 1);
}

TEST(EntryField, OnePlaceTextTakesEachNewKey) {
  // The data-drive letter: whatever is typed last stays.
  const Outcome o = run_text("C", "DE{Esc}", 1);
  EXPECT_EQ(o.buffer, "E");
  EXPECT_EQ(o.result, 27);
}

TEST(EntryField, PromptFieldFillAndCursorOnScreen) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_script("{End}x");
  std::string buffer = "ab";
  EXPECT_THROW(wn_gtext(2, w, 1, 2, " Name: ", kField, '_', 6, buffer), ScriptExhausted);
  // The prompt at row 1, column 2 of the text area; the field right after it.
  EXPECT_EQ(s->text(7, 13, 13), " Name: abx___");
  EXPECT_EQ(s->attr_at(7, 13), kText);
  EXPECT_EQ(s->attr_at(7, 19), kText);
  for (int c = 20; c < 26; ++c) EXPECT_EQ(s->attr_at(7, c), kField) << c;
  EXPECT_EQ(s->attr_at(7, 26), kText);
  EXPECT_TRUE(s->cursor_visible());
  EXPECT_EQ(s->cursor_row(), 7);
  EXPECT_EQ(s->cursor_col(), 23);
}

TEST(EntryField, TypedBlanksShowAsBlanksAndEmptyPlacesAsFill) {
  ScriptedSession s;
  Window* w = wn_create(kPageNoBorder, 0, 0, 20, 1, kText, kText);
  s->push_script("a b{Enter}");
  std::string buffer;
  wn_gtext(2, w, 0, 0, "", kField, '.', 6, buffer);
  EXPECT_EQ(s->text(0, 0, 6), "a b...");
  EXPECT_EQ(buffer, "a b   ");
}

TEST(EntryField, CharacterBuffersAreFilledAndTerminated) {
  ScriptedSession s;
  Window* w = wn_create(0, 5, 10, 40, 3, kText, 29);
  s->push_script("{End}C{Enter}");
  char text[8] = "AB";
  EXPECT_EQ(wn_gtext(2, w, 0, 0, "", kField, '_', 5, text), 13);
  EXPECT_STREQ(text, "ABC  ");

  s->push_script("42{Esc}");
  char number[8] = " 10";
  int16_t n = 0;
  EXPECT_EQ(wn_gint(2, w, 0, 0, "", kField, '_', &n, 3, 0, 999, number), 27);
  EXPECT_STREQ(number, "42 ");
  EXPECT_EQ(n, 42);

  s->push_script("{Enter}");
  char money[8] = "  7.25";
  float f = 0;
  EXPECT_EQ(wn_gfloat(2, w, 0, 0, "", kField, ' ', &f, 7, 2, 0, 9999, money), 13);
  EXPECT_STREQ(money, "  7.25 ");
  EXPECT_FLOAT_EQ(f, 7.25f);
}

TEST(EntryField, NoWindowEditsNothing) {
  ScriptedSession s;
  std::string buffer = "keep";
  int16_t n = 5;
  EXPECT_EQ(wn_gtext(2, nullptr, 0, 0, "", kField, '_', 4, buffer), 27);
  EXPECT_EQ(wn_gint(2, nullptr, 0, 0, "", kField, '_', &n, 4, 0, 9, buffer), 27);
  EXPECT_EQ(buffer, "keep");
  EXPECT_EQ(n, 5);
}

}  // namespace
