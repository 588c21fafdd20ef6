/*
 * Turns a DOS device or file name into the host path its output goes to. It tries, in order, a
 * dosdevices/ entry, a CUPS queue that entry names, the CUPS default destination for LPT1 and PRN,
 * and then the machine's printer or serial device. It also makes writes fail instead of raising
 * SIGPIPE or SIGXFSZ.
 */
#include "platform/dos/devices.h"

#include <signal.h>
#include <sys/stat.h>

#include <cctype>

#include "platform/dos/cups_printer.h"

namespace {

std::string upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The unit number of a device name: LPT1 -> 1, PRN -> 1, 0 for other names.
int unit_of(const std::string& name, const char* stem) {
  std::string u = upper(name);
  std::string s = stem;
  // Only units 1 to 3 count: "lpt2" gives 2, while "LPT4" or "LPT10" gives 0.
  if (u.size() == s.size() + 1 && u.compare(0, s.size(), s) == 0 && u.back() >= '1' && u.back() <= '3')
    return u.back() - '0';
  return 0;
}

}  // namespace

bool is_dos_device_name(const std::string& name) {
  return unit_of(name, "LPT") || unit_of(name, "COM") || upper(name) == "PRN";
}

std::string dos_device_host(const std::string& name) {
  std::string entry = "dosdevices/" + lower(name);
  // stat follows a link, so a link whose target does not resolve fails here and is then looked at
  // by cups_entry_host.
  if (exists(entry)) return entry;
  if (std::string queue = cups_entry_host(entry); !queue.empty()) return queue;
  int lpt = upper(name) == "PRN" ? 1 : unit_of(name, "LPT");
  if (lpt) {
    if (lpt == 1) {
      // On a desktop the printer is the spooler's: LPT1 and PRN go to its
      // default destination when a CUPS server answers.
      if (std::string queue = cups_default_host(); !queue.empty()) return queue;
    }
    // Unit n is device n-1: LPT2 tries /dev/usb/lp1, then falls back to /dev/lp1 whether or not
    // that exists.
    std::string usb = "/dev/usb/lp" + std::to_string(lpt - 1);
    return exists(usb) ? usb : "/dev/lp" + std::to_string(lpt - 1);
  }
  if (int com = unit_of(name, "COM")) return "/dev/ttyS" + std::to_string(com - 1);
  return name;
}

void ignore_write_signals() {
  struct sigaction sa = {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGPIPE, &sa, nullptr);
  ::sigaction(SIGXFSZ, &sa, nullptr);
}
