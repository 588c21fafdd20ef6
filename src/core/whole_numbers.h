// Numbers read from tables as the program holds whole numbers.
#pragma once

#include <cstdint>

// Truncated toward zero, then kept in 16 bits.
int16_t to_int16(double value);
// Truncated toward zero and held within 32 bits (record numbers, card
// counts); values beyond that range, and NaN, stop at its ends.
inline int32_t to_int32(double value) {
  // The conversion itself cuts the fraction towards zero; only the range is
  // checked first (NaN reads as the lowest value).
  if (!(value > -2147483649.0)) return INT32_MIN;
  if (value >= 2147483648.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}
// A copy count as the card table holds it: truncated, within -128..127.
int8_t to_count(double value);
