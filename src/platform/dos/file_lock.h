// Advisory locks on lock files, for programs that must not work on the same
// folder twice at once.
//
// A lock is an fcntl write lock on a small file that holds the owner's process
// id (for the message a second copy shows). The kernel drops the locks when
// the process ends, however it ends. A lock file is found through its folder's
// real path, so two names of one folder meet one lock. It is opened without
// following a symbolic link: a link (or a pipe or device) under its name is
// replaced by a fresh file and whatever it led to stays untouched, and only a
// file that holds nothing but a process id is ever truncated.
//
// One file may be held for several purposes at once (say a program directory
// that is also the data folder): each purpose is a bit of `roles`, and the
// file is let go when its last role is dropped. POSIX record locks vanish when
// any descriptor of the file is closed, so a file is opened and locked once.
#pragma once

#include <sys/types.h>

#include <string>

// Locks the file at `host` (created when missing) for `roles` and writes the
// process id into it. Returns 0 when held (already or now), the id of the
// process holding it when another one does, and -1 when the file cannot be
// opened or locked for any other reason (a read-only medium).
pid_t file_lock_take(const std::string& host, unsigned roles);
// Drops `roles` from every lock held but the one on the file `keep_host`
// leads to (none when null); a lock left with no role is let go.
void file_lock_drop_roles(unsigned roles, const std::string* keep_host);
// The roles this process holds the file at `host` for; 0 when not held.
unsigned file_lock_roles(const std::string& host);
// Lets go of every lock this process holds.
void file_lock_release_all();
