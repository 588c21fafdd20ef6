// Whether the terminal type can show the screen at all. Kept apart from the
// front end: terminfo's header defines macros named like ordinary words
// (lines, cursor_visible, bell), so it comes after every other header.
#include "platform/terminal/terminal_front_end.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

std::string terminal_type_refusal() {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr ? term : "";
  if (name.empty()) return "This program needs to know the type of its terminal, and TERM is not set.";
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK)
    return "The terminal type \"" + name +
           "\" (TERM) is not known here; this program cannot draw its screen on it.";
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);  // ncurses sets the terminal up afresh when it starts
  cur_term = nullptr;
  if (addressable) return "";
  // Without cursor addressing every window would land wherever the last text ended.
  return "This program needs a terminal that can move its cursor to any place on the screen; "
         "the terminal type \"" +
         name + "\" (TERM) cannot.";
}
