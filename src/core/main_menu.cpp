#include "core/main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editions/data_files.h"
#include "core/config_menu.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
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

// A screen left from a wait that could not end (wait_for_file): its tables
// and windows are closed, the settings it changed while it worked (the work
// file of a run over several sets, say) are as before it began, and the main
// screen is whole again. What it had written stays written; a screen with
// changes held only in memory cannot be left this way.
void tidy_after_leaving(const Settings& before, uint64_t windows) {
  tbl_close_all();
  quantity_slots = QuantitySlots{};
  settings = before;
  close_progress_window();
  close_main_header();
  wn_close_since(windows);
  draw_main_header();
  show_banner();
  vid_hidecursor();
}

void run_screen(ScreenAction action) {
  // Another copy may have taken the data drive's collection since it was chosen.
  if (!data_drive_lock_held()) return;
  const Settings before = settings;
  const uint64_t windows = wn_mark();
  try {
    LeavableScreen leavable;
    action();
  } catch (const LeaveScreen& leave) {
    tidy_after_leaving(before, windows);
    if (leave.data_drive) change_data_drive(leave.data_drive);
  }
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
    if (window_failed) fatal_end(FatalMessage::kNoWindow, 0);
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
    run_screen(g_actions[code]);
    if (code == 1) after_work_file_change();
  }
}
