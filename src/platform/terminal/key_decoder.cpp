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
    case KEY_HOME:
    case KEY_A1: return kKeyHome;
    case KEY_END:
    case KEY_C1: return kKeyEnd;
    case KEY_PPAGE:
    case KEY_A3: return kKeyPgUp;
    case KEY_NPAGE:
    case KEY_C3: return kKeyPgDn;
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
  if (ch == 0) return -1;               // Ctrl+Space: no PC key
  if (ch == 127) return kKeyBackspace;  // what most terminals send for Backspace
  if (ch < 128) return kb_code_of_char(static_cast<unsigned char>(ch));
  const int code = cp437_from_unicode(static_cast<char32_t>(ch));
  // Only the letters and signs above 127 can be typed; the PC glyphs of the
  // control range stand for control keys.
  return code >= 128 ? kb_code_of_char(static_cast<unsigned char>(code)) : -1;
}

bool is_char(const TermInput& in, uint32_t lowest, uint32_t highest) {
  return !in.key_code && in.value >= lowest && in.value <= highest;
}

// The key of a cursor or editing key's last character, in either form
// (ESC [ x or ESC O x), or -1.
int from_final(uint32_t ch) {
  switch (ch) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    default: return -1;
  }
}

// The key of ESC [ n ~, or -1. 1 and 7 are Home, 4 and 8 End (rxvt, the
// Linux console and VT220 terminals differ).
int from_tilde(int n) {
  if (n >= 11 && n <= 15) return kb_fkey(n - 10);  // F1..F5
  if (n >= 17 && n <= 21) return kb_fkey(n - 11);  // F6..F10
  switch (n) {
    case 1:
    case 7: return kKeyHome;
    case 2: return kKeyIns;
    case 3: return kKeyDel;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPgUp;
    case 6: return kKeyPgDn;
    default: return -1;
  }
}

// A key sequence the terminal sent as characters because its terminal type
// does not list it: ESC O x (keypad mode) or ESC [ parameters x (the other
// mode, which terminals and multiplexers that ignore keypad mode send).
// Returns how many inputs from `at` it spans (0: none begins there) and its
// key in *key (-1: a sequence with no PC key, dropped whole).
size_t key_sequence(const std::vector<TermInput>& in, size_t at, int* key) {
  if (at + 2 >= in.size()) return 0;
  if (!is_char(in[at], 27, 27)) return 0;
  if (is_char(in[at + 1], 'O', 'O')) {
    if (!is_char(in[at + 2], 0x40, 0x7E)) return 0;
    const uint32_t f = in[at + 2].value;
    // Keypad mode also sends F1..F4, the keypad's Enter and its digits and
    // signs this way.
    if (f >= 'P' && f <= 'S')
      *key = kb_fkey(static_cast<int>(f - 'P') + 1);
    else if (f == 'M')
      *key = kKeyEnter;
    else if (f >= 'j' && f <= 'y')
      *key = kb_code_of_char(static_cast<unsigned char>("*+,-./0123456789"[f - 'j']));
    else
      *key = from_final(f);
    return 3;
  }
  if (!is_char(in[at + 1], '[', '[')) return 0;
  // Parameters and intermediates, then one final character.
  size_t i = at + 2;
  while (i < in.size() && is_char(in[i], 0x20, 0x3F)) ++i;
  if (i >= in.size() || !is_char(in[i], 0x40, 0x7E)) return 0;
  std::vector<int> params(1, 0);
  bool plain = true;  // digits and semicolons only
  for (size_t p = at + 2; p < i; ++p) {
    const uint32_t c = in[p].value;
    if (c >= '0' && c <= '9' && params.back() <= 9999)
      params.back() = params.back() * 10 + static_cast<int>(c - '0');
    else if (c == ';')
      params.push_back(0);
    else
      plain = false;
  }
  const uint32_t f = in[i].value;
  *key = -1;
  // A modifier (ESC [ 1 ; 5 A for Ctrl+Up) has no PC key of its own here.
  if (plain && params.size() == 1) {
    if (f == '~')
      *key = from_tilde(params[0]);
    else if (f == 'Z')
      *key = kKeyShiftTab;
    else if (params[0] <= 1)
      *key = from_final(f);
  }
  return i - at + 1;
}

}  // namespace

std::vector<int> decode_keys(const std::vector<TermInput>& inputs) {
  std::vector<int> keys;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TermInput& in = inputs[i];
    int sequence_key = -1;
    if (const size_t span = key_sequence(inputs, i, &sequence_key); span > 0) {
      if (sequence_key >= 0) keys.push_back(sequence_key);
      i += span - 1;
      continue;
    }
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
