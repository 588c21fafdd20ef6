// Starting, ending and replacing the program, and finding its own directory.
#pragma once

#include <string>

// The folder of the program's own file: from argument 0 when it holds a slash,
// else from /proc/self/exe (a program started through PATH). Empty when neither
// tells.
std::string program_directory(const char* argv0);

// Makes `dir` the current directory; false when it cannot.
bool change_directory(const std::string& dir);

// The drive that is current; this port always runs on drive C (number 2).
int current_drive();

// Replaces the running program with `path` (no arguments but its own name).
// Returns only when that failed, with errno telling why.
void replace_program(const std::string& path);
// Tests install a hook that records the request instead of replacing the test.
using ReplaceHook = void (*)(const std::string& path);
void set_replace_hook(ReplaceHook hook);  // nullptr restores execv

// Ends the program with a status. Tests install a hook that unwinds instead,
// so that a screen ending the run can be checked without losing the test.
using ExitHook = void (*)(int status);
[[noreturn]] void program_exit(int status);
void set_exit_hook(ExitHook hook);  // nullptr restores std::exit
