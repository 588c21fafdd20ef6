// Exact money: one-copy values and dollars as the collector reads them.
#include <gtest/gtest.h>

#include "core/money.h"

namespace {

TEST(Money, OneCopyValuesRoundAnExactHalfUpward) {
  const struct {
    int64_t base;
    int condition;
    int64_t cents;
  } cases[] = {
      {100, kGood, 18},      {100, kVeryGood, 71}, {100, kExcellent, 107},
      {100, kNearMint, 209}, {100, kMint, 235},    {25, kGood, 5},  // 4.5 cents
      {50, kGood, 9},        {1, kMint, 2},                         // 2.35 cents
      {10, kGood, 2},        {2, kVeryGood, 1},                     // 1.8 and 1.42 cents
      {0, kMint, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(one_copy_value(c.base, c.condition), c.cents) << c.base << " in condition " << c.condition;
}

TEST(Money, DollarsFromExactValues) {
  const struct {
    int64_t numerator, denominator;
    const char* text;
  } cases[] = {
      {5, 1, "0.05"},   {488, 1, "4.88"}, {47, 2, "0.24"},  // 23.5 cents
      {99, 1, "0.99"},  {0, 1, "0.00"},   {123456789, 1, "1234567.89"},
      {-5, 1, "-0.05"}, {1, 3, "0.00"},   {1, 2, "0.01"},
  };
  for (const auto& c : cases) EXPECT_EQ(dollars_text(c.numerator, c.denominator), c.text);
}

// Dollars with two decimals as the personal file and its totals store them
// are read as exact cents, the same way by every reader.
TEST(Money, CentsOfStoredDollarAmounts) {
  const struct {
    const char* text;
    double fallback;  // what the table library would read
    int64_t cents;
  } cases[] =
      {
          {"   7.50", 7.5, 750},
          {"   2.25", 2.25, 225},
          {"   0.29", 0.29, 29},
          {"9999.99", 9999.99, 999999},
          {"      ", 0, 0},
          {"  12", 12, 1200},
          {"  1.5", 1.5, 150},
          {"-1.25", -1.25, -125},
          {"1.005", 1.005, 101},  // a third decimal rounds, an exact half upward
          {"1.0049", 1.0049, 100},
          {"*******", 2.675, 268},  // not a number: the double's decimal text, half upward
          {"1.2.3", 0.0, 0},
      };
  for (const auto& c : cases) EXPECT_EQ(cents_of_text(c.text, c.fallback), c.cents) << '"' << c.text << '"';
}

}  // namespace
