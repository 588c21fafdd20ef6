#include "core/config_menu.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "core/instance_lock.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/dos/file_io.h"
#include "platform/textwin/textwin.h"

namespace {

const MenuTable kConfigMenu = {
    {1, 2, " Change Printer Port ", 1},
    {2, 2, " Change Data Drive ", 2},
    {3, 2, " Change Formfeed Setting ", 3},
};

const std::string kPrinterRule = " " + std::string(21, '\xC4');
const MenuTable kPrinterMenu = {
    menu_heading(1, 0, "  Select Printer Port"),
    menu_heading(2, 0, kPrinterRule.c_str()),
    {3, 7, "  LPT1  ", 1},
    {4, 7, "  LPT2  ", 2},
    {5, 7, "  LPT3  ", 3},
    {6, 7, "  COM1  ", 4},
    {7, 7, "  COM2  ", 5},
    {8, 7, "  COM3  ", 6},
    {9, 7, "  FILE  ", 7},
    {10, 7, " SCREEN ", 8},
};
const char* const kDestinations[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "FILE", "SCRN"};

const std::string kFormfeedRule = " " + std::string(37, '\xC4');
const MenuTable kFormfeedMenu = {
    menu_heading(1, 0, "  Process formfeed at end of reports?"),
    menu_heading(2, 0, kFormfeedRule.c_str()),
    {3, 17, " Yes ", 1},
    {4, 17, " No  ", 2},
};

Window* open_or_end(int row, int col, int width, int height) {
  Window* w = wn_create(0, row, col, width, height, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

bool drive_ready(char letter) { return dos_resolve(std::string(1, letter) + ":").ready; }

// A letter with no drive behind it would make every later screen wait for
// files that cannot come; the collector confirms it (a diskette may go in
// later). Esc counts as No.
bool keep_drive_not_ready(char letter) {
  char question[40];
  std::snprintf(question, sizeof question, "  Drive %c: is not ready.  Keep it?", letter);
  const std::string rule = " " + std::string(36, '\xC4');
  const MenuTable menu = {
      menu_heading(1, 0, question),
      menu_heading(2, 0, rule.c_str()),
      {3, 16, " Yes ", 1},
      {4, 16, " No  ", 2},
  };
  return popup_menu(0, 12, 30, 38, 6, window_colour, border_colour, menu) == 1;
}

void say_in_use(char letter, pid_t holder) {
  char text[80];
  std::snprintf(text, sizeof text, "The collection on drive %c: is in use by process %ld.", letter,
                static_cast<long>(holder));
  show_error_box(text);
}

}  // namespace

bool change_data_drive(char letter) {
  const pid_t holder = data_drive_lock(letter);
  if (holder > 0) {
    say_in_use(letter, holder);
    return false;
  }
  settings.DATADIR = std::string(1, letter);
  return true;
}

bool data_drive_lock_held() {
  const char letter = settings.data_drive();
  if (data_drive_locked(letter)) return true;
  const pid_t holder = data_drive_lock(letter);
  if (holder <= 0) return true;
  say_in_use(letter, holder);
  return false;
}

void config_menu() {
  switch (popup_menu(0, 10, 6, 29, 5, window_colour, border_colour, kConfigMenu)) {
    case 1: choose_printer_port(); break;
    case 2: enter_data_drive(); break;
    case 3: choose_formfeed(); break;
    default: break;
  }
}

void choose_printer_port() {
  Window* w = open_or_end(15, 39, 27, 1);
  wn_locate(w, 0, 2);
  wn_printf(w, "Current Selection: %s", settings.PRINTER.c_str());
  int code = popup_menu(0, 9, 6, 23, 12, window_colour, border_colour, kPrinterMenu);
  if (code >= 1 && code <= 8) settings.PRINTER = kDestinations[code - 1];
  wn_close(w);
}

// Only a drive letter is taken: a lower-case letter becomes upper case, and
// anything else rings the bell and keeps the field open with the old letter.
// A drive that is not ready is kept only when the collector says so (else the
// field opens again), and a collection another copy works on is refused.
void enter_data_drive() {
  Window* w = open_or_end(13, 10, 17, 3);
  std::string previous = settings.DATADIR.empty() ? std::string("C") : settings.DATADIR.substr(0, 1);
  for (;;) {
    std::string buffer = previous;
    wn_gtext(2, w, 1, 1, " Data drive: ", highlight_colour, '_', 1, buffer);
    unsigned char c = buffer.empty() ? ' ' : static_cast<unsigned char>(buffer[0]);
    if (!std::isalpha(c) || c >= 128) {
      kb_bell();
      continue;
    }
    const char letter = static_cast<char>(std::toupper(c));
    if (letter != previous[0] && !drive_ready(letter) && !keep_drive_not_ready(letter)) continue;
    change_data_drive(letter);
    break;
  }
  wn_close(w);
  vid_hidecursor();
}

void choose_formfeed() {
  int code = popup_menu(0, 10, 6, 39, 6, window_colour, border_colour, kFormfeedMenu);
  if (code == 1) settings.FF = "Y";
  if (code == 2) settings.FF = "N";
}
