#include "platform/table/dbf_replace_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/file_io.h"

namespace {
std::string reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }
}  // namespace

bool beside_create(const std::string& target, mode_t mode, BesideFile* out, std::string* why) {
  out->target = target;
  out->temp = target + ".$$$";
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
  int saved = errno;
  file_remove(f.temp);
  errno = saved;
}
