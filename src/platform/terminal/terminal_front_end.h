// The terminal front end: the cell buffer shown through ncurses, keys read
// from the terminal and translated into PC key codes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/textwin/front_end.h"

// Starts ncurses on the terminal and makes this front end the current one.
// Without a terminal on standard input it says so on standard error and ends
// the program with status 1. The terminal is restored at exit and on
// SIGTERM, SIGHUP, SIGINT and SIGSEGV (which are then raised again).
FrontEnd* terminal_start();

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
