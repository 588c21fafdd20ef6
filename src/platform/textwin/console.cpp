// The DOS console over the text-window front end.
#include "platform/textwin/console.h"

#include "platform/textwin/textwin.h"

namespace {
// A key as DOS console input delivers it: one character, or 0 then the scan
// code for an extended key. Grey keys arrive as 0xE0 with a scan code and are
// extended keys as well.
struct DosKey {
  bool extended;
  int value;
};

DosKey read_dos_key() {
  const int key = kb_getkey();
  const int ch = kb_char(key);
  const int scan = kb_scan(key);
  if (ch == 0 || (ch == 0xE0 && scan != 0)) return {true, scan};
  return {false, ch};
}
}  // namespace

int dos_getkey() {
  for (;;) {
    const DosKey k = read_dos_key();
    if (k.extended) return 128 + (k.value & 0x7F);
    const int c = k.value & 0x7F;
    if (c != 10) return c;
  }
}

bool dos_keywaiting() { return kb_keywaiting(); }

void dos_print(std::string_view text) {
  for (char c : text) {
    if (c == '\a') {
      kb_bell();
      continue;
    }
    vid_teletype(static_cast<uint8_t>(c));
  }
}
