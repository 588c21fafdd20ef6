/*
 * Finds the collection directory from the environment, and tells whether a directory holds the
 * shared settings table under a name found in any letter case.
 */
#include "tools/export/collection_place.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editions/data_files.h"
#include "platform/dos/file_io.h"

std::string launcher_collection() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tallyhound";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const struct passwd* pw = ::getpwuid(::getuid());
    // When HOME is unset or empty, the home directory comes from the password entry of the real
    // user id.
    home = pw && pw->pw_dir ? pw->pw_dir : "";
  }
  return std::string(home) + "/.local/share/tallyhound";
}

bool holds_collection(const std::string& dir) {
  struct stat st;
  return ::stat(dos_find_case(dir + "/" + user_config_name()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
