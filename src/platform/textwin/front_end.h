// What the text-window layer needs from whatever shows the screen and reads keys.
//
// The windows draw into the 80x25 "video memory" (video.h); a front end only
// presents those cells and delivers keys as the PC keyboard BIOS would: scan
// code * 256 + character, character 0 for extended keys. The program never
// talks to a front end directly; wn_*, kb_* and vid_* do.
#pragma once

#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

// One character cell: a code page 437 byte and a PC attribute
// (background * 16 + foreground, bit 7 blink or bright background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  Cell cells[kScreenRows][kScreenCols];
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;  // false after vid_hidecursor (cursor off the screen)
};

// What read_key returns when no key can come any more: the terminal hung up,
// its input ended or failed, or the program was told to end (SIGHUP, SIGTERM).
// kb_getkey never returns it; it runs the hang-up (hang_up.h).
constexpr int kTerminalLost = -1;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows the screen as it now stands; may be called after every change, so
  // a front end transfers only what differs from what it last showed.
  virtual void present(const Screen& screen) = 0;
  // Waits for one key; returns scan * 256 + character, or kTerminalLost once
  // the terminal has gone (and from then on, without waiting).
  virtual int read_key() = 0;
  // True when read_key would return at once (a lost terminal included).
  virtual bool key_waiting() = 0;
  virtual void bell() = 0;
  // Gives the terminal back (idempotent).
  virtual void shutdown() = 0;
};

// The front end in use (nullptr until one is set). The layer does not own it.
void set_front_end(FrontEnd* front_end);
FrontEnd* front_end();
