#include "core/main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cards/data_files.h"
#include "core/config_menu.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "core/start_up.h"
#include "platform/dos/program.h"
#include "platform/textwin/textwin.h"

namespace {

ScreenAction g_actions[8] = {};

const MenuTable kMainMenu = {0, 8,
                             {
                                 {1, 2, " Change Current Work File ", 1},
                                 {2, 2, " Full Screen Data Entry ", 2},
                                 {3, 2, " Quick Data Entry ", 3},
                                 {4, 2, " Print Reports ", 4},
                                 {5, 2, " Edit Personal File ", 5},
                                 {6, 2, " View Rising/Falling Stars ", 6},
                                 {7, 2, " Update All Data Files ", 7},
                                 {8, 2, " Change Configuration ", 8},
                                 {9, 2, " Exit To Control Program ", 9},
                                 {99, 0, "", 0},
                             }};

void show_not_built_notice() {
  Window* w = wn_create(0, 20, 14, 50, 1, window_colour, border_colour);
  if (!w) return;
  wn_puts(w, 0, 1, "This screen is not part of this build yet.");
  vid_hidecursor();
  kb_getkey();
  wn_close(w);
}

void after_work_file_change() {
  if (!workfile_box) return;
  wn_puts(workfile_box, 2, 1, std::string(24, ' '));
  show_work_file_name();
}

}  // namespace

void set_menu_action(int code, ScreenAction action) {
  if (code >= 1 && code <= 7) g_actions[code] = action;
}

ScreenAction menu_action(int code) { return code >= 1 && code <= 7 ? g_actions[code] : nullptr; }

void exit_to_control_program() {
  save_settings();
  wait_for_file(control_program_name());
  wn_shutdown();
  replace_program("./" + control_program_name());
  // Both tables are written; the run ends without the control program.
  std::fprintf(stderr, "Cannot start the control program %s: %s\n", control_program_name().c_str(),
               std::strerror(errno));
  program_exit(1);
}

void main_menu() {
  for (;;) {
    bool window_failed = false;
    int code = popup_menu(0, 6, 2, 31, 11, window_colour, border_colour, kMainMenu, &window_failed);
    if (window_failed) fatal_end(0, 0);
    if (code == 9) exit_to_control_program();
    if (code == 8) {
      config_menu();
      continue;
    }
    if (code < 1 || code > 7) continue;
    if (!g_actions[code]) {
      show_not_built_notice();
      continue;
    }
    g_actions[code]();
    if (code == 1) after_work_file_change();
  }
}
