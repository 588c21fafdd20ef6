// Printer ports sent to the CUPS spooler, through libcups.
//
// A port reaches a CUPS queue in two ways: its dosdevices/ entry is a symbolic
// link whose target reads "cups:QUEUE" ("cups:" alone names the default
// destination), or it is LPT1 or PRN without an entry while a CUPS server
// answers and has a default destination. Such a port opens as a descriptor the
// file layer knows as a spooler port; what is written to it becomes one print
// job per report run, sent as plain text and streamed to the server as it is
// written. Nothing here needs a running server: without one a mapped port
// fails to open and LPT1 goes to the machine's raw devices as before.
#pragma once

#include <cstddef>
#include <string>

// The host name of a dosdevices entry that maps a port to a queue: "cups:QUEUE"
// when `entry` is a symbolic link to "cups:QUEUE", else empty.
std::string cups_entry_host(const std::string& entry);

// "cups:QUEUE" for the default destination of a CUPS server that answers,
// else empty.
std::string cups_default_host();

// True for a host name of the form "cups:QUEUE".
bool is_cups_host(const std::string& host);

// Opens a port to the queue `host` names: a descriptor, or -1 when no server
// answers or the server has no such queue (errno ECONNREFUSED or ENOENT).
int cups_port_open(const std::string& host);
bool is_cups_port(int fd);
// Adds the bytes to the run's job and streams them to the server. False when
// the server refuses the job or loses it; nothing of these bytes counts as
// written then, and the next write starts the job afresh with everything the
// run wrote before, so a retry after a lost job loses nothing.
bool cups_port_write(int fd, const void* buf, std::size_t count);
// Closing a port leaves the run's job open: the next report of the run adds
// to it, and print_run_end sends it to the printer.
void cups_port_close(int fd);

// ---- a report run -------------------------------------------------------
// These apply whatever the port is; without a spooler they do nothing.

// The title of the run's job, taken from the first report of the run. The
// job starts on the first write after it, so the server shows the report's
// name rather than a placeholder.
void print_job_title(const std::string& title);
// The user abandoned the report: the job is cancelled on the server, so no
// half-sent report prints, and the rest of the run sends nothing.
void print_job_cancel();
// The run is over: the job is complete and goes to the printer. False when
// the server refuses or loses it; called again, it sends the whole job anew.
bool print_run_end();
