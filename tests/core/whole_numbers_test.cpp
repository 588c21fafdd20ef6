// Numbers read from tables as the program holds whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/settings.h"
#include "core/whole_numbers.h"

namespace {

// NaN has a different expected result in each conversion: INT32_MIN for 32 bits, 0 for 16 bits and
// -128 for counts.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fractions go toward zero, so -0.5 becomes 0 and -1.7 becomes -1. Values past either end,
// infinities included, stay at that end.
TEST(WholeNumbers, ThirtyTwoBitsTruncateAndStopAtTheEnds) {
  const struct {
    double value;
    int32_t held;
  } cases[] = {
      {0, 0},
      {1.99, 1},
      {-1.7, -1},
      {-0.5, 0},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MAX},
      {1e300, INT32_MAX},
      {kInf, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {-kInf, INT32_MIN},
      {kNaN, INT32_MIN},
      {-2147483647.5, -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(to_int32(c.value), c.held) << c.value;
}

// Sixteen bits wrap instead of stopping. For example, 70000 - 65536 = 4464, and 65535.9 truncates
// to 65535, whose low 16 bits read as -1.
TEST(WholeNumbers, SixteenBitsKeepTheLowBitsAndCountsStayWithinAByte) {
  const struct {
    double value;
    int16_t held;
  } sixteen[] = {{70000, 4464}, {-1.5, -1}, {32768, -32768}, {3e9, 0}, {kNaN, 0}, {65535.9, -1}};
  for (const auto& c : sixteen) EXPECT_EQ(to_int16(c.value), c.held) << c.value;
  const struct {
    double value;
    int8_t held;
  } counts[] = {{5.9, 5}, {200, 127}, {-300, -128}, {kNaN, -128}, {0, 0}};
  // Counts stop at the int8_t ends, so 200 gives 127 and -300 gives -128.
  for (const auto& c : counts) EXPECT_EQ(to_count(c.value), c.held) << c.value;
}

}  // namespace
