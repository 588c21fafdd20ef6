// The terminal front end: the cell buffer shown through ncurses, keys read
// from the terminal and translated into PC key codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textwin/front_end.h"

// Starts ncurses on the terminal and makes this front end the current one.
// It refuses, saying why on standard error and ending the program with status
// 1, when standard input or output is not a terminal, or when the terminal
// type cannot show the screen (terminal_type_refusal). Numbers keep a decimal
// point whatever the locale; Esc waits 25 ms for a key that may follow it
// unless ESCDELAY says otherwise; the colours follow NO_COLOR and what the
// terminal offers (terminal_colour.h). While the terminal is smaller than
// 80x25 it shows size_notice and drops the keys typed. The terminal is
// restored at exit and on SIGINT, SIGQUIT, SIGSEGV, SIGBUS and SIGABRT (which
// are then raised again). read_key reports the terminal lost (kTerminalLost)
// after SIGHUP or SIGTERM, a hang-up or error on standard input (POLLHUP,
// POLLERR, POLLNVAL), a failing wait for input, or input announced twice in
// a row with nothing to read (the end of the terminal's input): the program
// then saves and ends through its hang-up (hang_up.h).
FrontEnd* terminal_start();

// Why the terminal type in TERM cannot show the screen ("" when it can): not
// set, unknown to terminfo, or without cursor addressing (TERM=dumb).
std::string terminal_type_refusal();

// The notice shown while the terminal is smaller than 80x25, for a terminal
// of `cols` x `lines`: one string per row, none longer than `cols`, at most
// `lines` of them. It always says what size is needed, in fewer words when
// the room is small.
std::vector<std::string> size_notice(int cols, int lines);

// Console text (code page 437, as written through the DOS console) as it is
// repeated on the terminal once the screen is gone: its line ends (CR LF, CR
// or LF) as line ends, the bell and backspaces left out, the rest in UTF-8
// (`utf8`) or ASCII with '?' for what ASCII lacks. Line ends before the first
// text are dropped, and the last line is ended. "" when nothing is printable.
std::string console_text_for_terminal(const std::string& console, bool utf8);

// What the terminal delivered for one key press, as get_wch gives it: a
// character (Unicode in a UTF-8 locale, else the locale's own code, read as
// Latin-1) or an ncurses key code (KEY_UP ...).
struct TermInput {
  bool key_code;
  uint32_t value;
};

// The PC key codes (scan * 256 + character) of inputs that arrived together.
// Esc followed at once by a digit 1..9 is Alt+digit, which stands for F1..F9;
// Esc followed by another character is Esc and that character. Inputs with no
// PC key (mouse, resize, characters outside code page 437) give nothing.
std::vector<int> decode_keys(const std::vector<TermInput>& inputs);
