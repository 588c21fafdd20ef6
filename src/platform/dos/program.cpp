/*
 * Finds the program's own folder, changes directory, and ends or replaces the process. Two
 * file-scope hooks, when set, take the place of execv or run just before std::exit.
 */
#include "platform/dos/program.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>

namespace {
ExitHook g_exit_hook = nullptr;
ReplaceHook g_replace_hook = nullptr;

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

std::string program_directory(const char* argv0) {
  std::string arg = argv0 ? argv0 : "";
  // A path with a slash names the folder directly: "bin/app" gives "bin" and "/app" gives "/". A
  // bare name falls back to the executable's link.
  if (arg.find('/') != std::string::npos) return folder_of(arg);
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return folder_of(buf);
}

bool change_directory(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

int current_drive() { return 2; }

void replace_program(const std::string& path) {
  if (g_replace_hook) {
    g_replace_hook(path);
    return;
  }
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), argv);
}

void program_exit(int status) {
  if (g_exit_hook) g_exit_hook(status);
  std::exit(status);
}

void set_exit_hook(ExitHook hook) { g_exit_hook = hook; }
void set_replace_hook(ReplaceHook hook) { g_replace_hook = hook; }
