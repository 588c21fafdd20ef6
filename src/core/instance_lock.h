// One copy of the program per collection.
//
// Two copies working on the same tables would overwrite each other's changes,
// so start-up takes an advisory lock (fcntl) on a lock file in the program
// directory and on one beside the data drive's quantity tables before it
// writes anything. The lock files hold the owner's process id for the message
// the second copy shows. The kernel drops the locks when the process ends,
// however it ends.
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

// Lets go of every lock this process holds (a fresh start-up in the same
// process takes them again).
void release_instance_locks();
