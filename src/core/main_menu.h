// The main menu: the nine entries every task starts from.
#pragma once

using ScreenAction = void (*)();

// The screens behind main-menu codes 1 to 7, installed by the program's entry
// point (they live in libraries built on this one). A code without a screen
// shows a one-line notice.
void set_menu_action(int code, ScreenAction action);
// The screen installed behind a code (nullptr when none), so that a test
// harness can wrap it to learn whether the screen was left normally.
ScreenAction menu_action(int code);

// Shows the main menu for the rest of the run; never returns.
[[noreturn]] void main_menu();

// Code 9: writes the settings and starts the control program in the edition's place.
[[noreturn]] void exit_to_control_program();
