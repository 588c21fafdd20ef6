#include "core/whole_numbers.h"

#include <cmath>

int16_t to_int16(double value) {
  if (!std::isfinite(value)) return 0;
  double t = std::trunc(value);
  // Out-of-range values keep their low 16 bits, as the 16-bit program held them.
  if (t > 2147483647.0 || t < -2147483648.0) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(t) & 0xFFFF));
}

int8_t to_count(double value) {
  int32_t n = to_int32(value);
  return static_cast<int8_t>(n < -128 ? -128 : n > 127 ? 127 : n);
}
