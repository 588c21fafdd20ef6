#include "core/instance_lock.h"

#include <cstdio>
#include <string>

#include "core/services.h"
#include "platform/dos/file_io.h"
#include "platform/dos/file_lock.h"

namespace {

// What a held lock is for: the program directory, the data drive, or both
// when the two are one folder.
constexpr unsigned kForProgram = 1;
constexpr unsigned kForData = 2;

std::string data_drive_place(char drive, bool* ready) {
  DosPath data = dos_resolve(std::string(1, drive) + ":" + kInstanceLockName);
  *ready = data.ready;
  return data.host;
}

}  // namespace

pid_t instance_lock_take(const std::string& host) { return file_lock_take(host, kForProgram); }

void release_instance_locks() { file_lock_release_all(); }

void take_instance_locks(char drive) {
  release_instance_locks();
  pid_t holder = file_lock_take(kInstanceLockName, kForProgram);
  // A data drive that is not ready has nothing to protect yet; its lock is
  // taken when it first is (data_drive_lock).
  if (holder <= 0) {
    bool ready = false;
    const std::string place = data_drive_place(drive, &ready);
    if (ready) holder = file_lock_take(place, kForData);
  }
  if (holder > 0) {
    release_instance_locks();
    char buf[80];
    std::snprintf(buf, sizeof buf, "The collection is in use by process %ld.", static_cast<long>(holder));
    show_error_box(buf);
    end_run(1);
  }
}

pid_t data_drive_lock(char drive) {
  bool ready = false;
  const std::string place = data_drive_place(drive, &ready);
  if (ready) {
    pid_t holder = file_lock_take(place, kForData);
    if (holder > 0) return holder;
  }
  // The new collection is held (or there is none to hold yet): only now does
  // the old one go.
  file_lock_drop_roles(kForData, ready ? &place : nullptr);
  return 0;
}

bool data_drive_locked(char drive) {
  bool ready = false;
  const std::string place = data_drive_place(drive, &ready);
  return ready && (file_lock_roles(place) & kForData) != 0;
}
