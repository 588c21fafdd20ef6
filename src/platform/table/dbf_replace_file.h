// A new version of a file is written beside it and renamed over it, so that a
// crash leaves either the old file or the new one, never a mix.
//
// A file that is a symbolic link is replaced beside the file the link leads
// to, and the rename goes over that file: the link stays a link, and every
// name of the file sees the new content.
#pragma once

#include <sys/types.h>

#include <string>

struct BesideFile {
  std::string temp;  // host path of the new file
  std::string target;
  int fd = -1;
};

// The file that a rewrite of `host` replaces: `host` itself, or, when it is a
// symbolic link, the file at the end of its links (which need not exist yet).
std::string beside_target(const std::string& host);
// Where the new file of a rewrite of `host` is written: beside its target,
// under the target's name with ".$$$" added.
std::string beside_temp_path(const std::string& host);

// Creates the empty new file beside the target of `host` with the given
// permissions. false and the reason in *why when it cannot be created.
bool beside_create(const std::string& host, mode_t mode, BesideFile* out, std::string* why);
// Syncs the new file, renames it over the target and syncs the folder. The
// descriptor stays open (it is now the target's). false and the reason when a
// step failed; *renamed tells whether the target already is the new file.
bool beside_commit(BesideFile& f, bool* renamed, std::string* why);
// Closes and removes the new file after a failure before the rename.
void beside_abandon(BesideFile& f);
