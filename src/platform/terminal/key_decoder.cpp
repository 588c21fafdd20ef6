// ncurses input to PC key codes.
#include <ncursesw/curses.h>

#include <cstddef>

#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/cp437.h"
#include "platform/textwin/keys.h"

namespace {

// A key ncurses names: its PC code, or -1 when the PC has none.
int from_key_code(uint32_t k) {
  const int key = static_cast<int>(k);
  if (key >= KEY_F(1) && key <= KEY_F(10)) return kb_fkey(key - KEY_F(1) + 1);
  if (key == KEY_F(11)) return kb_code(133, 0);
  if (key == KEY_F(12)) return kb_code(134, 0);
  // Many terminals report Shift+F1..F10 as F13..F22.
  if (key >= KEY_F(13) && key <= KEY_F(22)) return kb_code(84 + key - KEY_F(13), 0);
  switch (key) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME: case KEY_A1: return kKeyHome;
    case KEY_END: case KEY_C1: return kKeyEnd;
    case KEY_PPAGE: case KEY_A3: return kKeyPgUp;
    case KEY_NPAGE: case KEY_C3: return kKeyPgDn;
    case KEY_IC: return kKeyIns;
    case KEY_DC: return kKeyDel;
    case KEY_BTAB: return kKeyShiftTab;
    case KEY_BACKSPACE: return kKeyBackspace;
    case KEY_ENTER: return kKeyEnter;
    default: return -1;
  }
}

// A typed character: its PC code, or -1 when code page 437 has no such character.
int from_char(uint32_t ch) {
  if (ch == 0) return -1;              // Ctrl+Space: no PC key
  if (ch == 127) return kKeyBackspace;  // what most terminals send for Backspace
  if (ch < 128) return kb_code_of_char(static_cast<unsigned char>(ch));
  const int code = cp437_from_unicode(static_cast<char32_t>(ch));
  // Only the letters and signs above 127 can be typed; the PC glyphs of the
  // control range stand for control keys.
  return code >= 128 ? kb_code_of_char(static_cast<unsigned char>(code)) : -1;
}

}  // namespace

std::vector<int> decode_keys(const std::vector<TermInput>& inputs) {
  std::vector<int> keys;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TermInput& in = inputs[i];
    if (!in.key_code && in.value == 27 && i + 1 < inputs.size() && !inputs[i + 1].key_code &&
        inputs[i + 1].value >= '1' && inputs[i + 1].value <= '9') {
      // Alt+digit: terminals send Esc and the digit together; it stands in
      // for the function key, which some terminals keep for themselves.
      keys.push_back(kb_fkey(static_cast<int>(inputs[i + 1].value - '0')));
      ++i;
      continue;
    }
    const int key = in.key_code ? from_key_code(in.value) : from_char(in.value);
    if (key >= 0) keys.push_back(key);
  }
  return keys;
}
