// Report destinations: DOS device names to the devices of this machine.
#pragma once

#include <string>

// Where output for a DOS device or file name goes: the entry
// dosdevices/<lower-case name> when it exists (a device, a file, a named pipe)
// or is a link to "cups:QUEUE" (that CUPS queue, see cups_printer.h);
// otherwise LPT1 and PRN go to the CUPS default destination when a CUPS server
// answers; otherwise LPTn and PRN go to /dev/usb/lp<n-1> when present, else
// /dev/lp<n-1>, COMn to /dev/ttyS<n-1>; any other name is a file of that name
// in the current directory.
std::string dos_device_host(const std::string& name);

// True for the names DOS reserves for devices (LPT1-3, COM1-3, PRN).
bool is_dos_device_name(const std::string& name);

// A printer on a pipe or a spooler that goes away must not end the program,
// nor a write past the file-size limit the run was started with (ulimit -f):
// SIGPIPE and SIGXFSZ are ignored for the rest of the run, so that a write to
// a pipe without a reader fails (EPIPE) as a printer fault the report channel
// offers to retry, and a write past the limit fails (EFBIG) as a full disk.
void ignore_write_signals();
