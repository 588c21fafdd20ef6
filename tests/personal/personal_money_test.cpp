// Values of the personal file are read as exact cents.
#include <gtest/gtest.h>

#include "personal/personal_screen.h"

namespace {

TEST(PersonalMoney, CentsOfStoredValues) {
  const struct {
    const char* text;
    double fallback;  // what the table library would read
    int64_t cents;
  } cases[] = {
      {"   7.50", 7.5, 750},     {"   2.25", 2.25, 225}, {"   0.29", 0.29, 29},  {"9999.99", 9999.99, 999999},
      {"      ", 0, 0},          {"  12", 12, 1200},    {"  1.5", 1.5, 150},    {"-1.25", -1.25, -125},
      {"1.005", 1.005, 101},     // a third decimal rounds, an exact half upward
      {"1.0049", 1.0049, 100},
      {"*******", 2.675, 268},   // not a number: the double's decimal text, half upward
      {"1.2.3", 0.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(cents_of_text(c.text, c.fallback), c.cents) << '"' << c.text << '"';
}

}  // namespace
