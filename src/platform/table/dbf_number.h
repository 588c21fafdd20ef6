// Text of numeric fields as dBASE writes and reads it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The field text of `value` in a numeric field of `width` and `decimals`:
// right-aligned, rounded half away from zero on the value's shortest decimal
// form, `width` asterisks when the integer part does not fit. Sets *overflow
// when the asterisks were written.
std::string dbf_format_number(double value, int width, int decimals, bool* overflow = nullptr);

// What dbf_parse_number reads of a text the quick reading below leaves.
double dbf_parse_general(std::string_view text);

namespace dbf_whole {

inline constexpr uint64_t kBlanks = 0x2020202020202020ULL;
inline constexpr uint64_t kZeros = 0x3030303030303030ULL;

// The eight digits of a word, the leftmost character its lowest byte, as
// one number: pairs, fours and the eight combined by multiplication.
inline uint64_t word_value(uint64_t digits) {
  uint64_t v = digits - kZeros;
  v = (v * 10) + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
          (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
         32;
}

// Whether every byte of a word is a digit: high nibble 3, and a low nibble
// that stays below 0x10 when 6 is added (a carry out of a byte comes only
// from a byte that fails on its own).
inline bool eight_digits(uint64_t w) {
  return ((w & 0xF0F0F0F0F0F0F0F0ULL) | (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ==
         0x3333333333333333ULL;
}

// Eight characters that are blanks (or NULs) and then digits to the end,
// read without a branch on the number of each. False for any other text.
inline bool read_word(uint64_t w, double* out) {
  // A blank and a NUL are the bytes that read 0x20 once bit 5 is set.
  const uint64_t other = (w | kBlanks) ^ kBlanks;
  if (other == 0) {  // blanks only
    *out = 0;
    return true;
  }
  // The leading blanks become zero digits; every byte must then be a digit.
  const unsigned lead = static_cast<unsigned>(std::countr_zero(other)) & ~7u;
  const uint64_t d = w | (kZeros & ((uint64_t{1} << lead) - 1));
  if (!eight_digits(d)) return false;
  *out = static_cast<double>(word_value(d));
  return true;
}

// A whole number of up to eight digits written the way dBASE writes one,
// right-aligned after blanks ("   105"), in a field of up to sixteen
// characters, read a word at a time: a numeric field is read for every
// record of a walk, and a loop over blanks and digits of varying length
// makes the processor guess wrong. False for any other text (a sign, a
// point, blanks after the digits, nine digits or more), which the general
// reading handles.
inline bool read_whole(std::string_view text, double* out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t w = kBlanks;
  if (n >= 8 && n <= 16) {
    std::memcpy(&w, p + n - 8, 8);
    if (n > 8) {  // what comes before the last eight: blanks only
      uint64_t head;
      std::memcpy(&head, p, 8);
      const uint64_t kept = n == 16 ? ~uint64_t{0} : (uint64_t{1} << (8 * (n - 8))) - 1;
      if (((head | kBlanks) ^ kBlanks) & kept) return false;
    }
  } else if (n >= 4 && n < 8) {
    // The first four and the last four characters, which overlap (and
    // agree), right-aligned after blanks.
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    w = (uint64_t{last} << 32) | (uint64_t{first} << (8 * (8 - n))) | (kBlanks >> (8 * n));
  } else if (n == 1) {  // a count of one digit
    const unsigned digit = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    if (digit > 9 && p[0] != ' ' && p[0] != '\0') return false;
    *out = digit > 9 ? 0 : digit;
    return true;
  } else if (n > 1 && n < 4) {
    for (size_t i = 0; i < n; ++i) w = (w >> 8) | (uint64_t{static_cast<unsigned char>(p[i])} << 56);
  } else {
    return false;
  }
  return read_word(w, out);
}

}  // namespace dbf_whole

// The value of a field's text: leading blanks, an optional sign, digits and a
// decimal point (or comma); blanks, asterisks and text without digits read 0.
// Inline, so that a walk reading a field of every record reads its whole
// numbers without a call.
inline double dbf_parse_number(std::string_view text) {
  double whole = 0;
  if (dbf_whole::read_whole(text, &whole)) return whole;
  return dbf_parse_general(text);
}
