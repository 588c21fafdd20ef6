// The texts of DOS failures and the program's fatal messages.
#pragma once

#include <cstdint>

// Text of DOS critical-error code 0..12; nullptr for other codes.
const char* critical_code_text(int code);
// Text of DOS error code 0..88; nullptr for codes without one.
const char* dos_error_text(int code);
// Fatal message n (0..3), always 63 characters.
const char* fatal_message(int n);
