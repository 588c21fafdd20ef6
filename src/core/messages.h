// The texts of DOS failures and the program's fatal messages.
#pragma once

#include <cstdint>

// Text of DOS critical-error code 0..12; nullptr for other codes.
const char* critical_code_text(int code);
// Text of DOS error code 0..88; nullptr for codes without one.
const char* dos_error_text(int code);
// The program's fatal messages, each ending the run.
enum class FatalMessage {
  kNoWindow = 0,        // "A window could not be opened.  There are too many files open."
  kNoTotalsRecord = 1,  // "The matching record could not be found in the totals file."
  kNoMemory = 2,        // "Not enough available memory."
  kNoIndex = 3,         // "Could not open index file."
};
// The text of a fatal message, always 63 characters.
const char* fatal_message(FatalMessage n);
