// One copy of the program per collection.
//
// Two copies working on the same tables would overwrite each other's changes,
// so start-up takes an advisory lock (fcntl) on a lock file in the program
// directory and on one beside the data drive's quantity tables before it
// writes anything, and a change of the data drive takes the new collection's
// lock before it lets go of the old one. A collection is its folder: the lock
// file is found through the folder's real path, so a drive entry that links to
// another copy's collection meets that copy's lock. The lock files hold the
// owner's process id for the message the second copy shows. The kernel drops
// the locks when the process ends, however it ends.
//
// A lock file is opened without following a symbolic link: a link (or a pipe
// or device) under its name is replaced by a fresh file and whatever it led
// to stays untouched, and only a file that holds nothing but a process id is
// ever truncated.
#pragma once

#include <sys/types.h>

#include <string>

// The lock file's name, in the program directory and on the data drive.
inline constexpr const char* kInstanceLockName = "TALHND.LCK";

// Locks the file at `host` (created when missing) for this process and writes
// the process id into it. Returns 0 on success, the id of the process holding
// it when another one does, and -1 when the file cannot be opened or locked
// for any other reason (a read-only medium: that copy cannot write either).
pid_t instance_lock_take(const std::string& host);

// Locks the program directory (the current directory) and the data drive
// `drive`. When another process holds either, shows "The collection is in use
// by process N." in the error box, waits for a key and ends the run with
// status 1, before anything has been written.
void take_instance_locks(char drive);

// Takes the lock of the collection on data drive `drive` and only then lets go
// of the data drive's previous lock (never of the program directory's).
// Returns 0 when it is held, or when there is nothing to hold (a drive that
// is not ready, a folder that cannot hold a lock file), and the id of the
// process that holds it otherwise; the old lock is then kept.
pid_t data_drive_lock(char drive);
// True when this process holds the lock of the collection on `drive` as its
// data drive's.
bool data_drive_locked(char drive);

// Lets go of every lock this process holds (a fresh start-up in the same
// process takes them again).
void release_instance_locks();
