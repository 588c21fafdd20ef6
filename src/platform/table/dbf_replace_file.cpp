/*
 * Replaces a file's content through a sibling file. beside_create resolves the target through its
 * links and opens the sibling, and the caller writes through that descriptor. Then beside_commit
 * syncs the sibling, renames it over the target and syncs the folder, or beside_abandon closes and
 * deletes it. The BesideFile that beside_create fills carries the paths and the descriptor between
 * these calls.
 */
#include "platform/table/dbf_replace_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/file_io.h"

namespace {

// Reads errno, so it must run right after the failing call, before anything else can change errno.
std::string reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Links are followed at most this many times, as the kernel does (a loop of
// links ends there, and the rename then fails as an open of it would).
constexpr int kMaxLinks = 40;

}  // namespace

std::string beside_target(const std::string& host) {
  namespace fs = std::filesystem;
  fs::path at(host);
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
    fs::path to = fs::read_symlink(at, ec);
    if (ec || to.empty()) break;
    // A relative link is resolved against the folder that holds the link, not against the working
    // folder.
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return at.string();
}

std::string beside_temp_path(const std::string& host) { return beside_target(host) + ".$$$"; }

bool beside_create(const std::string& host, mode_t mode, BesideFile* out, std::string* why) {
  out->target = beside_target(host);
  out->temp = out->target + ".$$$";
  out->fd = file_open_host(out->temp, O_RDWR | O_CREAT | O_TRUNC, mode);
  if (out->fd < 0) {
    *why = reason("cannot create the new file");
    return false;
  }
  return true;
}

bool beside_commit(BesideFile& f, bool* renamed, std::string* why) {
  *renamed = false;
  if (!file_sync(f.fd)) {
    *why = reason("cannot sync the new file");
    return false;
  }
  if (!file_rename(f.temp, f.target)) {
    *why = reason("cannot rename the new file over the old one");
    return false;
  }
  *renamed = true;
  if (!file_sync_dir(f.target)) {
    *why = reason("cannot sync the folder after the rename");
    return false;
  }
  return true;
}

void beside_abandon(BesideFile& f) {
  if (f.fd >= 0) file_close(f.fd);
  f.fd = -1;
  // Keeps the errno of the failure that led here, so a reason built afterwards names that failure
  // rather than a failed remove.
  int saved = errno;
  file_remove(f.temp);
  errno = saved;
}
