// Scan codes of the US keyboard layout, for keys delivered as characters.
#include <cstring>
#include <initializer_list>

#include "platform/textwin/keys.h"

namespace {
// Adds the character's index in its unshifted or shifted row to that row's first scan code, so 'S'
// (index 1 of the shifted home row) gives 31. A character on no row gives 0.
int scan_of_printable(unsigned char ch) {
  static const char* const rows[] = {
      "1234567890-=",  // scan 2..13
      "qwertyuiop[]",  // 16..27
      "asdfghjkl;'`",  // 30..41
      "\\zxcvbnm,./",  // 43..53
  };
  static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static const int first_scan[] = {2, 16, 30, 43};
  if (ch == ' ') return kScanSpace;
  for (int i = 0; i < 4; ++i) {
    for (const char* row : {rows[i], shifted[i]}) {
      // strchr would match 0 against each row's terminating zero, hence the guard.
      const char* hit = ch != 0 ? std::strchr(row, ch) : nullptr;
      if (hit != nullptr) return first_scan[i] + static_cast<int>(hit - row);
    }
  }
  return 0;
}
}  // namespace

int kb_code_of_char(unsigned char ch) {
  switch (ch) {
    case 13: return kKeyEnter;
    case 27: return kKeyEsc;
    case 8: return kKeyBackspace;
    case 9: return kKeyTab;
    case 10: return kb_code(kScanEnter, 10);  // Ctrl+Enter
    default: break;
  }
  // The remaining codes 1..26 are Ctrl+letter with the letter's scan code: 1 gives 30 * 256 + 1.
  if (ch >= 1 && ch <= 26) return kb_code(scan_of_printable(static_cast<unsigned char>('a' + ch - 1)), ch);
  if (ch >= 128) return ch;  // typed through Alt+keypad: no scan code
  return kb_code(scan_of_printable(ch), ch);
}
