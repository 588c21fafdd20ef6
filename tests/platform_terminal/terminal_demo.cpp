// A small program of the real terminal front end, driven through tmux by the
// tests: two overlapping windows, an entry field, then the codes of the keys
// pressed until F10.
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"

int main() {
  terminal_start();
  wn_startup();
  for (int r = 0; r < 24; ++r) {
    vid_setcursor(0, r, 0);
    vid_putcells(0, 176, 1, 80);
  }
  Window* back = wn_create(0, 2, 4, 30, 6, 23, 29);
  wn_title(back, " Back ");
  wn_puts(back, 0, 1, "under the front window");
  Window* front = wn_create(0, 5, 20, 40, 4, 23, 29);
  wn_boxchars(201, 187, 205, 186, 200, 188);
  Window* doubled = wn_create(0, 12, 50, 10, 1, 23, 29);
  wn_puts(doubled, 0, 0, "double");
  std::string name = "ab";
  const int end = wn_gtext(2, front, 1, 1, "Name: ", 117, '_', 12, name);
  wn_close(back);  // the older window first: the front one must stay whole
  wn_printf(front, "Result %d [%s]", end, name.c_str());
  Window* keys = wn_create(kPageNoBorder, 23, 0, 80, 1, 7, 7);
  for (;;) {
    const int key = kb_getkey();
    char line[64];
    std::snprintf(line, sizeof line, "Key %04X  ", static_cast<unsigned>(key));
    wn_puts(keys, 0, 0, line);
    if (key == kb_fkey(10)) break;
  }
  wn_shutdown();
  return 0;
}
