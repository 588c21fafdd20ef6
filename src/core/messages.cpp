/*
 * Maps numeric codes to fixed texts through three tables. Critical-error codes index a dense array
 * directly. DOS error codes are found by a linear search of code and text pairs, because the codes
 * have gaps. Fatal messages are indexed by the FatalMessage value. Every lookup returns a pointer
 * to a string literal, which stays valid for the whole run.
 */
#include "core/messages.h"

#include <array>

namespace {

// The position is the code: critical code 0 is the first text and 12 the last.
constexpr std::array<const char*, 13> kCriticalTexts = {
    "Attempt to write on protected diskette.",
    "Unknown unit.",
    "Drive not ready.",
    "Unknown command.",
    "Disk data error.",
    "Bad request structure length.",
    "Seek error.",
    "Unknown media type.",
    "Sector not found.",
    "Printer out of paper.",
    "Write fault.",
    "Read fault.",
    "General failure.",
};

struct DosText {
  int code;
  const char* text;
};

// Codes not listed here have no text and the search gives nullptr; that covers 0, 37 to 49, 73 to
// 79, 81 and anything above 88. The search stops at the first pair whose code matches.
constexpr DosText kDosTexts[] = {
    {1, "Invalid function number."},
    {2, "File not found."},
    {3, "Path not found."},
    {4, "Too many files open."},
    {5, "Access denied."},
    {6, "Invalid handle."},
    {7, "Memory control blocks destroyed."},
    {8, "Insufficient memory."},
    {9, "Invalid memory block address."},
    {10, "Invalid environment."},
    {11, "Invalid format."},
    {12, "Invalid access code."},
    {13, "Invalid data."},
    {14, "Unknown Unit."},
    {15, "Invalid disk drive."},
    {16, "Can't remove current directory."},
    {17, "Not same device."},
    {18, "No more files."},
    {19, "Can't write on protected disk."},
    {20, "Unknown unit."},
    {21, "Drive not ready."},
    {22, "Unknown command."},
    {23, "Data error."},
    {24, "Bad request structure length."},
    {25, "Seek error."},
    {26, "Unknown media type."},
    {27, "Sector not found."},
    {28, "Printer out of paper."},
    {29, "Write fault."},
    {30, "Read fault."},
    {31, "General failure."},
    {32, "Sharing violation."},
    {33, "Lock violation."},
    {34, "Invalid disk change."},
    {35, "FCB unavailable."},
    {36, "Sharing buffer overflow."},
    {50, "Network request not supported."},
    {51, "Remote computer not listening."},
    {52, "Duplicate name on network."},
    {53, "Network name not found."},
    {54, "Network busy."},
    {55, "Network device no longer exists."},
    {56, "NetBIOS command limit exceeded."},
    {57, "Network adaptor hardware error."},
    {58, "Incorrect response from network."},
    {59, "Unexpected network error."},
    {60, "Incompatible remote adaptor."},
    {61, "Print queue full."},
    {62, "Not enough memory for print file."},
    {63, "Print file was deleted."},
    {64, "Network name was deleted."},
    {65, "Network access denied."},
    {66, "Incorrect network device type."},
    {67, "Network name not found."},
    {68, "Network name limit exceeded."},
    {69, "NetBIOS session limit exceeded."},
    {70, "File sharing temporarily paused."},
    {71, "Network request not accepted."},
    {72, "Network print or disk redirection paused."},
    {80, "File already exists."},
    {82, "Cannot make directory."},
    {83, "DOS device error."},
    {84, "Too many redirections."},
    {85, "Duplicate redirection."},
    {86, "Invalid password."},
    {87, "Invalid parameter."},
    {88, "Network device fault."},
};

// The order must follow FatalMessage's values. Each text is padded with blanks to the same width,
// so one message window fits any of them.
constexpr std::array<const char*, 4> kFatalMessages = {
    "  A window could not be opened.  There are too many files open.",
    "  The matching record could not be found in the totals file.   ",
    "  Not enough available memory.                                 ",
    "  Could not open index file.                                   ",
};

}  // namespace

const char* critical_code_text(int code) {
  // The lower bound turns negative codes into nullptr instead of an index before the array.
  return code >= 0 && code < static_cast<int>(kCriticalTexts.size())
             ? kCriticalTexts[static_cast<std::size_t>(code)]
             : nullptr;
}

const char* dos_error_text(int code) {
  for (const auto& t : kDosTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

const char* fatal_message(FatalMessage n) {
  const auto i = static_cast<std::size_t>(n);
  // A value outside the four enumerators falls back to the first message instead of giving
  // nullptr.
  return i < kFatalMessages.size() ? kFatalMessages[i] : kFatalMessages[0];
}
