#include "core/main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/config_menu.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/progress.h"
#include "core/quantity_slots.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

namespace {

std::vector<MainMenuEntry> g_entries;

// The menu's items: the entries from window row 1, codes 1 onward.
MenuTable menu_items() {
  MenuTable items;
  for (std::size_t i = 0; i < g_entries.size(); ++i) {
    const auto n = static_cast<int16_t>(i + 1);
    items.push_back({n, 2, g_entries[i].label, n});
  }
  return items;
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

void install_main_menu(std::vector<MainMenuEntry> entries) { g_entries = std::move(entries); }

int main_menu_size() { return static_cast<int>(g_entries.size()); }

const MainMenuEntry* main_menu_entry(int code) {
  return code >= 1 && code <= main_menu_size() ? &g_entries[static_cast<std::size_t>(code - 1)] : nullptr;
}

void set_menu_action(int code, ScreenAction action) {
  if (code >= 1 && code <= main_menu_size())
    g_entries[static_cast<std::size_t>(code - 1)].action = std::move(action);
}

ScreenAction menu_action(int code) {
  const MainMenuEntry* e = main_menu_entry(code);
  return e ? e->action : nullptr;
}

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
    const MenuTable items = menu_items();
    // The window holds the entries and a blank row above and below them.
    const int height = static_cast<int>(items.size()) + 2;
    const int code = popup_menu_or_end(6, 2, 31, height, items);
    const MainMenuEntry* entry = main_menu_entry(code);
    if (!entry || !entry->action) continue;
    // A copy: the action may be replaced while it runs (a test harness's wrapper).
    const ScreenAction action = entry->action;
    const bool changes_work_file = entry->changes_work_file;
    if (entry->run == MenuRun::kScreen)
      run_screen(action);
    else
      action();
    if (changes_work_file) after_work_file_change();
  }
}
