#include "platform/table/dbf_number.h"

#include <gtest/gtest.h>

#include <limits>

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
      {1950, 4, 0, "1950"},       {-20, 7, 2, " -20.00"},     {0.5, 7, 2, "   0.50"},
      {1.5, 7, 2, "   1.50"},     {2.5, 5, 0, "    3"},       {-2.5, 5, 0, "   -3"},
      {-0.125, 7, 2, "  -0.13"},  {8.995, 7, 2, "   9.00"},   {0.125, 7, 2, "   0.13"},
      {1.005, 6, 2, "  1.01"},    {12345, 4, 0, "****"},      {12345.678, 7, 2, "*******"},
      {-999, 4, 0, "-999"},       {-1000, 4, 0, "****"},      {9.995, 5, 2, "10.00"},
      {99.995, 5, 2, "*****"},    {-0.001, 5, 2, " 0.00"},    {0, 3, 0, "  0"},
      {123456789012345678.0, 19, 0, " 123456789012345680"},   {1e300, 10, 0, "**********"},
      {0.1 + 0.2, 10, 15, "**********"},                      {7, 1, 0, "7"},
      {0.5, 3, 2, "***"},         {4294967296.5, 12, 0, "  4294967297"},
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
      {"      1001", 1001}, {"  -20.50", -20.5}, {"", 0},       {"     ", 0},    {"*****", 0},
      {"  1,25", 1.25},     {"- 5", -5},         {"+3", 3},      {"12abc", 12},   {"abc", 0},
      {".5", 0.5},          {"-", 0},            {"19970909", 19970909},          {"1.2.3", 1.2},
      {"  7  ", 7},         {"123456789012345", 123456789012345.0},  // the longest whole number read directly
      {"1234567890123456789", 1234567890123456789.0},                 // longer ones are read the general way
      {"99.", 99},          {"12,", 12},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(dbf_parse_number(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
