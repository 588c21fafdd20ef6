// A kill point for the crash runs of the whole programs: with
// TH_KILL_AT_WRITE=n the process kills itself (SIGKILL) at its n-th call that
// changes a file (write, positioned write, sync, rename, truncate, remove),
// so that a test can interrupt a multi-record write at any point. With
// TH_COUNT_WRITES=1 the calls are counted, so that a test learns the range of
// kill points a fault-free run offers.
#pragma once

// Puts the counting file calls in place when either variable is set;
// otherwise the program's file calls stay as they are.
void install_kill_point();

// With TH_COUNT_WRITES set: "file changes: N" on standard error.
void report_file_changes();
