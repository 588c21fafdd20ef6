// The main menu: the entries every task starts from, built from one table.
#pragma once

#include <functional>
#include <vector>

using ScreenAction = std::function<void()>;

// How the main menu runs an entry.
enum class MenuRun {
  // A task on the collection: it runs only while this copy holds the data
  // drive's collection, and a wait that cannot end may leave it (the menu
  // then tidies up after it).
  kScreen,
  // Runs as it is (the configuration menu, the exit).
  kPlain,
};

struct MainMenuEntry {
  const char* label;  // carries its own blanks, which widen the bar
  ScreenAction action;
  MenuRun run = MenuRun::kScreen;
  // The work-file box shows the work file afresh after the entry, however it was left.
  bool changes_work_file = false;
};

// Makes `entries` the main menu, one a row from window row 1 in table order.
// The program installs its table (screens/install_screens) before main_menu.
void install_main_menu(std::vector<MainMenuEntry> entries);
// The number of entries, and (for test harnesses, which wrap or replace the
// screens) the entry of position `code`, 1 to that number.
int main_menu_size();
const MainMenuEntry* main_menu_entry(int code);
void set_menu_action(int code, ScreenAction action);
ScreenAction menu_action(int code);

// Shows the main menu for the rest of the run; never returns.
[[noreturn]] void main_menu();

// Writes the settings and starts the control program in the edition's place.
[[noreturn]] void exit_to_control_program();
