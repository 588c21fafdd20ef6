/*
 * Holds the exact-cents helpers. round_half_up does the one rounding step, and one_copy_value
 * repeats it with a fixed divisor for a condition factor. dollars_text formats a rounded amount.
 * cents_of_text parses stored text back to cents, using its double only when the text cannot be
 * read.
 */
#include "core/money.h"

#include <cstdio>

const char* const kConditionFields[5] = {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"};

int64_t round_half_up(int64_t numerator, int64_t denominator) {
  // Adding half the divisor before integer division rounds halves upward: 5/10 gives (10+10)/20 =
  // 1. Negatives mirror this, so -5/10 gives -1.
  if (numerator >= 0) return (2 * numerator + denominator) / (2 * denominator);
  return -((2 * -numerator + denominator) / (2 * denominator));
}

int64_t one_copy_value(int64_t base_cents, int condition) {
  // round_half_up with its divisor written out: a constant the compiler
  // multiplies by, where the update of a large collection prices every copy.
  const int64_t n = base_cents * kConditionFactor[condition];
  // condition must be 0 to 4, since it indexes the factor table unchecked. Example: 250 cents in
  // mint gives 250*235 = 58750, and (117500+100)/200 = 588.
  return n >= 0 ? (2 * n + 100) / 200 : -((2 * -n + 100) / 200);
}

std::string dollars_text(int64_t numerator, int64_t denominator) {
  int64_t cents = round_half_up(numerator, denominator);
  int64_t magnitude = cents < 0 ? -cents : cents;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  return buf;
}

int64_t cents_of_text(const std::string& text, double fallback) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  std::size_t e = text.find_last_not_of(' ');
  std::string t = text.substr(b, e - b + 1);
  std::size_t i = 0;
  bool negative = false;
  // A lone sign leaves ok false, so "-" is read through the fallback.
  if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
  int64_t whole = 0, fraction = 0;
  int fraction_digits = 0, extra_digits = 0, digits = 0;
  bool point = false, round_up = false, ok = i < t.size();
  for (; ok && i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (!point) {
        whole = whole * 10 + (c - '0');
        // A whole part of 10^12 or more stops the parse and sends the amount to the fallback.
        ok = whole < 1000000000000LL;
      } else if (fraction_digits < 2) {
        fraction = fraction * 10 + (c - '0');
        ++fraction_digits;
      } else if (extra_digits++ == 0) {
        // Only the third decimal decides the rounding and later digits are ignored, so "1.0049"
        // gives 100.
        round_up = c >= '5';  // an exact half goes upward
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      ok = false;
    }
  }
  if (!ok || digits == 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", fallback);
    std::string again = buf;
    // A double that does not print as a plain decimal (inf, nan) counts nothing.
    if (again.find_first_not_of("-0123456789.") != std::string::npos) return 0;
    // The printed form is a plain decimal, so this call parses it. If its whole part is still too
    // large, the fallback of 0 yields "0.000000" and so 0.
    return cents_of_text(again, 0);
  }
  for (; fraction_digits < 2; ++fraction_digits) fraction *= 10;
  int64_t cents = whole * 100 + fraction + (round_up ? 1 : 0);
  return negative ? -cents : cents;
}
