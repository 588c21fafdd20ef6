#include "core/money.h"

#include <cstdio>

const char* const kConditionFields[5] = {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"};

int64_t round_half_up(int64_t numerator, int64_t denominator) {
  if (numerator >= 0) return (2 * numerator + denominator) / (2 * denominator);
  return -((2 * -numerator + denominator) / (2 * denominator));
}

int64_t one_copy_value(int64_t base_cents, int condition) {
  return round_half_up(base_cents * kConditionFactor[condition], 100);
}

std::string dollars_text(int64_t numerator, int64_t denominator) {
  int64_t cents = round_half_up(numerator, denominator);
  int64_t magnitude = cents < 0 ? -cents : cents;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                static_cast<long long>(magnitude % 100));
  return buf;
}
