// A new version of a file is written beside it and renamed over it, so that a
// crash leaves either the old file or the new one, never a mix.
#pragma once

#include <sys/types.h>

#include <string>

struct BesideFile {
  std::string temp;  // host path of the new file
  std::string target;
  int fd = -1;
};

// Creates the empty new file beside `target` with the given permissions.
// false and the reason in *why when it cannot be created.
bool beside_create(const std::string& target, mode_t mode, BesideFile* out, std::string* why);
// Syncs the new file, renames it over the target and syncs the folder. The
// descriptor stays open (it is now the target's). false and the reason when a
// step failed; *renamed tells whether the target already is the new file.
bool beside_commit(BesideFile& f, bool* renamed, std::string* why);
// Closes and removes the new file after a failure before the rename.
void beside_abandon(BesideFile& f);
