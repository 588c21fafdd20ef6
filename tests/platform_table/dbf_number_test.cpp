#include "platform/table/dbf_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

struct FormatCase {
  double value;
  int width, decimals;
  const char* text;
};

// Rounding is decimal half away from zero on the value as written, never
// printf's ties-to-even on the binary value; overflow fills with asterisks.
TEST(NumericFieldText, FormatsLikeDbase) {
  const FormatCase cases[] = {
      {1950, 4, 0, "1950"},
      {-20, 7, 2, " -20.00"},
      {0.5, 7, 2, "   0.50"},
      {1.5, 7, 2, "   1.50"},
      {2.5, 5, 0, "    3"},
      {-2.5, 5, 0, "   -3"},
      {-0.125, 7, 2, "  -0.13"},
      {8.995, 7, 2, "   9.00"},
      {0.125, 7, 2, "   0.13"},
      {1.005, 6, 2, "  1.01"},
      {12345, 4, 0, "****"},
      {12345.678, 7, 2, "*******"},
      {-999, 4, 0, "-999"},
      {-1000, 4, 0, "****"},
      {9.995, 5, 2, "10.00"},
      {99.995, 5, 2, "*****"},
      {-0.001, 5, 2, " 0.00"},
      {0, 3, 0, "  0"},
      {123456789012345678.0, 19, 0, " 123456789012345680"},
      {1e300, 10, 0, "**********"},
      {0.1 + 0.2, 10, 15, "**********"},
      {7, 1, 0, "7"},
      {0.5, 3, 2, "***"},
      {4294967296.5, 12, 0, "  4294967297"},
  };
  for (const auto& c : cases) {
    bool overflow = false;
    std::string got = dbf_format_number(c.value, c.width, c.decimals, &overflow);
    EXPECT_EQ(got, c.text) << c.value << " N(" << c.width << "," << c.decimals << ")";
    EXPECT_EQ(overflow, got.find('*') != std::string::npos) << c.value;
  }
}

TEST(NumericFieldText, NonFiniteValuesOverflow) {
  EXPECT_EQ(dbf_format_number(std::numeric_limits<double>::quiet_NaN(), 5, 1), "*****");
  EXPECT_EQ(dbf_format_number(-std::numeric_limits<double>::infinity(), 3, 0), "***");
}

struct ParseCase {
  const char* text;
  double value;
};

TEST(NumericFieldText, ParsesFieldTexts) {
  const ParseCase cases[] = {
      {"      1001", 1001},
      {"  -20.50", -20.5},
      {"", 0},
      {"     ", 0},
      {"*****", 0},
      {"  1,25", 1.25},
      {"- 5", -5},
      {"+3", 3},
      {"12abc", 12},
      {"abc", 0},
      {".5", 0.5},
      {"-", 0},
      {"19970909", 19970909},
      {"1.2.3", 1.2},
      {"  7  ", 7},
      {"123456789012345", 123456789012345.0},          // the longest whole number read directly
      {"   12345678901", 12345678901.0},               // two words of digits
      {"9007199254740993", 9007199254740992.0},        // past 2^53: the nearest double
      {"1234567890123456789", 1234567890123456789.0},  // longer ones are read the general way
      {"99.", 99},
      {"12,", 12},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(dbf_parse_number(c.text), c.value) << '"' << c.text << '"';
}

// The plain reading of a field's text, written out separately from the
// program's: blanks and NULs, a sign and blanks, digits with at most one point
// or comma; the first other character ends the number.
double plain_reading(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\0')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i++] == '-';
    while (i < s.size() && s[i] == ' ') ++i;
  }
  std::string number;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      number += s[i];
    } else if ((s[i] == '.' || s[i] == ',') && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (number.find_first_of("0123456789") == std::string::npos) return 0;
  const double v = std::strtod(number.c_str(), nullptr);
  return negative ? -v : v;
}

// Every text of up to five characters over an alphabet of blanks, NULs,
// digits, signs, points and the bytes next to the digits, and texts of six to
// seventeen characters drawn at random: the quick ways of reading whole numbers
// must read what the plain reading reads.
TEST(NumericFieldText, EveryShortTextReadsAsThePlainReading) {
  const std::string alphabet = std::string(" \0", 2) + "019-+.,/:!A" + "\x10\x29\xB0\xB9";
  int failures = 0;
  auto check = [&](const std::string& text) {
    const double got = dbf_parse_number(text), want = plain_reading(text);
    if (got != want && ++failures <= 10)
      ADD_FAILURE() << '"' << text << "\" read " << got << ", not " << want;
  };
  std::string text;
  std::function<void(size_t)> all = [&](size_t len) {
    if (text.size() == len) return check(text);
    for (char c : alphabet) {
      text.push_back(c);
      all(len);
      text.pop_back();
    }
  };
  for (size_t len = 0; len <= 5; ++len) all(len);
  std::mt19937 random(12);
  // Longer ones: blanks, then digits, and now and then one character of the
  // alphabet put anywhere.
  for (int k = 0; k < 200000; ++k) {
    const size_t len = 6 + random() % 12, blanks = random() % (len + 1);
    text.assign(blanks, ' ');
    while (text.size() < len) text.push_back(static_cast<char>('0' + random() % 10));
    if (random() % 2) text[random() % len] = alphabet[random() % alphabet.size()];
    check(text);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
