// What the terminal delivers, as PC key codes.
#include <ncursesw/curses.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/keys.h"

namespace {

TermInput ch(uint32_t c) { return {false, c}; }
TermInput key(int k) { return {true, static_cast<uint32_t>(k)}; }

TEST(KeyDecoder, SequencesToPcKeys) {
  struct Case {
    const char* what;
    std::vector<TermInput> in;
    std::vector<int> out;
  } cases[] = {
      {"letter", {ch('a')}, {kb_code(30, 'a')}},
      {"capital", {ch('Q')}, {kb_code(16, 'Q')}},
      {"Enter", {ch('\r')}, {kKeyEnter}},
      {"keypad Enter", {key(KEY_ENTER)}, {kKeyEnter}},
      {"Ctrl+J", {ch('\n')}, {kb_code(28, 10)}},
      {"Esc alone", {ch(27)}, {kKeyEsc}},
      {"Tab", {ch('\t')}, {kKeyTab}},
      {"Shift+Tab", {key(KEY_BTAB)}, {kKeyShiftTab}},
      {"Backspace as DEL", {ch(127)}, {kKeyBackspace}},
      {"Backspace as ^H", {ch(8)}, {kKeyBackspace}},
      {"Backspace key", {key(KEY_BACKSPACE)}, {kKeyBackspace}},
      {"F1", {key(KEY_F(1))}, {kb_fkey(1)}},
      {"F10", {key(KEY_F(10))}, {kb_fkey(10)}},
      {"Shift+F2 as F14", {key(KEY_F(14))}, {kb_code(85, 0)}},
      {"arrows",
       {key(KEY_UP), key(KEY_DOWN), key(KEY_LEFT), key(KEY_RIGHT)},
       {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}},
      {"paging",
       {key(KEY_PPAGE), key(KEY_NPAGE), key(KEY_HOME), key(KEY_END)},
       {kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd}},
      {"keypad corners",
       {key(KEY_A1), key(KEY_C1), key(KEY_A3), key(KEY_C3)},
       {kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn}},
      {"Ins Del", {key(KEY_IC), key(KEY_DC)}, {kKeyIns, kKeyDel}},
      {"Alt+1 is F1", {ch(27), ch('1')}, {kb_fkey(1)}},
      {"Alt+9 is F9", {ch(27), ch('9')}, {kb_fkey(9)}},
      {"Esc then 0", {ch(27), ch('0')}, {kKeyEsc, kb_code(11, '0')}},
      {"Esc then letter", {ch(27), ch('x')}, {kKeyEsc, kb_code(45, 'x')}},
      {"two Esc", {ch(27), ch(27)}, {kKeyEsc, kKeyEsc}},
      {"Esc Esc 2", {ch(27), ch(27), ch('2')}, {kKeyEsc, kb_fkey(2)}},
      {"digit then Esc", {ch('5'), ch(27)}, {kb_code(6, '5'), kKeyEsc}},
      {"Esc then arrow", {ch(27), key(KEY_UP)}, {kKeyEsc, kKeyUp}},
      {"e acute", {ch(0xE9)}, {130}},
      {"u umlaut", {ch(0xFC)}, {129}},
      {"pound", {ch(0xA3)}, {156}},
      {"no such character", {ch(0x20AC)}, {}},
      {"smiley glyph is no control key", {ch(0x263A)}, {}},
      {"resize and mouse", {key(KEY_RESIZE), key(KEY_MOUSE)}, {}},
      {"Ctrl+Space", {ch(0)}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_keys(c.in), c.out) << c.what;
}

// The characters of a sequence as the terminal sends them when its terminal
// type does not list it.
std::vector<TermInput> chars(const char* s) {
  std::vector<TermInput> in;
  for (; *s; ++s) in.push_back(ch(static_cast<unsigned char>(*s)));
  return in;
}

// Cursor keys come in keypad mode (ESC O x) or, from terminals and
// multiplexers that ignore it, as ESC [ x; Home and End in several more forms.
TEST(KeyDecoder, CursorKeysInBothTerminalForms) {
  const struct {
    const char* sent;
    int key;
  } cases[] = {
      {"\033OA", kKeyUp},       {"\033[A", kKeyUp},       {"\033OB", kKeyDown},
      {"\033[B", kKeyDown},     {"\033OC", kKeyRight},    {"\033[C", kKeyRight},
      {"\033OD", kKeyLeft},     {"\033[D", kKeyLeft},     {"\033OH", kKeyHome},
      {"\033[H", kKeyHome},     {"\033[1~", kKeyHome},    {"\033[7~", kKeyHome},
      {"\033OF", kKeyEnd},      {"\033[F", kKeyEnd},      {"\033[4~", kKeyEnd},
      {"\033[8~", kKeyEnd},     {"\033[5~", kKeyPgUp},    {"\033[6~", kKeyPgDn},
      {"\033[2~", kKeyIns},     {"\033[3~", kKeyDel},     {"\033OP", kb_fkey(1)},
      {"\033OS", kb_fkey(4)},   {"\033[11~", kb_fkey(1)}, {"\033[21~", kb_fkey(10)},
      {"\033[Z", kKeyShiftTab}, {"\033OM", kKeyEnter},    {"\033Op", kb_code(11, '0')},
  };
  for (const auto& c : cases) {
    const std::string shown = std::string("ESC") + (c.sent + 1);
    EXPECT_EQ(decode_keys(chars(c.sent)), std::vector<int>{c.key}) << shown;
    // Among other keys of the same read, each sequence is one key.
    std::vector<TermInput> in = chars("1");
    for (const TermInput& t : chars(c.sent)) in.push_back(t);
    in.push_back(ch('2'));
    EXPECT_EQ(decode_keys(in), (std::vector<int>{kb_code(2, '1'), c.key, kb_code(3, '2')})) << shown;
  }
}

TEST(KeyDecoder, OtherSequencesAndLoneEscapes) {
  struct Case {
    const char* what;
    std::vector<TermInput> in;
    std::vector<int> out;
  } cases[] = {
      // A sequence without a PC key (Ctrl+Up, an unknown one) is dropped
      // whole, never typed as characters into a field.
      {"Ctrl+Up", chars("\033[1;5A"), {}},
      {"unknown tilde key", chars("\033[99~x"), {kb_code(45, 'x')}},
      {"a huge parameter", chars("\033[123456789012~"), {}},
      // Cut off at the end of what arrived: Esc and the characters.
      {"Esc [ alone", chars("\033["), {kKeyEsc, kb_code(26, '[')}},
      {"Esc O alone", chars("\033O"), {kKeyEsc, kb_code(24, 'O')}},
      {"Esc [ 1 unfinished", chars("\033[1"), {kKeyEsc, kb_code(26, '['), kb_code(2, '1')}},
      {"Esc then a key code", {ch(27), ch('['), key(KEY_UP)}, {kKeyEsc, kb_code(26, '['), kKeyUp}},
      {"two sequences", chars("\033[A\033OB"), {kKeyUp, kKeyDown}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_keys(c.in), c.out) << c.what;
}

}  // namespace
