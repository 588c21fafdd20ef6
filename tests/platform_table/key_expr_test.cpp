// Index key expressions and dBASE's STR(): results compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ndx_test_util.h"
#include "platform/table/key_expr.h"

namespace {

// One row of the STR() table: the value, the total length, the number of decimals and the exact
// text expected, leading blanks included.
struct StrCase {
  double value;
  int len;
  int dec;
  const char* expected;
};

TEST(DbaseStr, FormatsRoundsDropsDecimalsAndOverflows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN case expects asterisks, so a non-finite value is treated like an overflow.
  const StrCase cases[] = {
      {1950, 10, 0, "      1950"},  // the default length
      {1950, 4, 0, "1950"},
      {-5, 3, 0, " -5"},
      {2.5, 10, 0, "         3"},  // ties go away from zero, not to even
      {-2.5, 4, 0, "  -3"},
      {10.765, 5, 1, " 10.8"},
      {10.765, 5, 2, "10.77"},
      {-0.125, 6, 2, " -0.13"},
      {8.995, 5, 2, " 9.00"},  // decimal rounding, not of the binary value below 8.995
      {0.5, 4, 2, "0.50"},
      {123.456, 5, 2, "123.5"},  // decimals dropped so the number fits
      {9.96, 3, 1, " 10"},       // rounding up needs the room of the decimal
      {12345, 4, 0, "****"},
      {-999, 4, 0, "-999"},
      {-1000, 4, 0, "****"},
      {99999.5, 5, 0, "*****"},  // rounding carries into a sixth digit
      {1e20, 10, 0, "**********"},
      {-0.001, 5, 2, " 0.00"},  // no minus sign on a value that rounds to zero
      {0, 1, 0, "0"},
      {nan, 3, 0, "***"},
      {1e-300, 4, 1, " 0.0"},
  };
  // The message names value, length and decimals, so a failing row can be told apart from the
  // others.
  for (const StrCase& c : cases)
    EXPECT_EQ(dbase_str(c.value, c.len, c.dec), c.expected) << c.value << "," << c.len << "," << c.dec;
}

// The fixture gives five fields, one of each type, and three records; record 2 is all blanks to
// show how blank numbers and dates are keyed.
class KeyExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add_field("NAME", 'C', 10);
    table_.add_field("YEAR", 'N', 4);
    table_.add_field("PRICE", 'N', 7, 2);
    table_.add_field("BORN", 'D', 8);
    table_.add_field("FLAG", 'L', 1);
    // Records are numbered from 1 in the order they are added, as the trailing comments show.
    table_.add({"gretzky", "1950", " -20.00", "19970909", "T"});  // 1
    table_.add({"", "", "", "", ""});                             // 2: all blank
    table_.add({"Orr", "  12", "   0.50", "20000101", "F"});      // 3
  }
  ndx_test::MemTable table_;
};

// Numeric keys are the eight bytes of the double, least significant byte first; the shifts make
// the expected bytes independent of the host's byte order.
std::string numeric_key(double v) {
  std::string s(8, '\0');
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) s[static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
  return s;
}

// The expected type and the key's byte length must both match before the key bytes themselves are
// compared.
struct ExprCase {
  const char* text;
  int recno;
  KeyType type;
  std::string key;
};

TEST_F(KeyExpressionTest, EvaluatesKeysOnRawRecords) {
  // Record 2 gives 13 blanks and "0" for UPPER(NAME)+STR(YEAR,4): ten blanks from the empty name,
  // then STR(0,4), which is "   0". For NAME-'X' on record 3, the seven trailing blanks of "Orr"
  // move behind the "X", keeping the length at 11.
  const ExprCase cases[] = {
      {"NAME", 1, KeyType::Character, "gretzky   "},
      {"name", 1, KeyType::Character, "gretzky   "},  // names are case-blind
      {"UPPER(NAME)", 1, KeyType::Character, "GRETZKY   "},
      {"upper(name)+str(year,4)", 1, KeyType::Character, "GRETZKY   1950"},
      {"UPPER(NAME)+STR(YEAR,4)", 2, KeyType::Character, std::string(13, ' ') + "0"},
      {"NAME+STR(YEAR)", 3, KeyType::Character, "Orr" + std::string(15, ' ') + "12"},
      {"NAME-'X'", 3, KeyType::Character, "OrrX       "},  // blanks move to the end
      {"NAME+'X'", 3, KeyType::Character, "Orr       X"},
      {"'AB'+\"C\"+[D]+NAME", 3, KeyType::Character, "ABCDOrr       "},
      {"SUBSTR(NAME,2,3)", 1, KeyType::Character, "ret"},
      {"SUBSTR(NAME,8)", 1, KeyType::Character, "   "},
      {"SUBSTR(NAME,9,5)", 1, KeyType::Character, "  "},  // the count stops at the end
      {"STR(PRICE,8,2)", 1, KeyType::Character, "  -20.00"},
      {"STR(YEAR+PRICE,6,1)", 3, KeyType::Character, "  12.5"},
      {"STR(-YEAR,5)", 1, KeyType::Character, "-1950"},
      {"YEAR", 1, KeyType::Numeric, numeric_key(1950)},
      {"YEAR", 2, KeyType::Numeric, numeric_key(0)},  // a blank number counts as 0
      {"PRICE", 1, KeyType::Numeric, numeric_key(-20)},
      {"PRICE", 3, KeyType::Numeric, numeric_key(0.5)},
      {"YEAR+1", 1, KeyType::Numeric, numeric_key(1951)},
      {"YEAR-PRICE", 1, KeyType::Numeric, numeric_key(1970)},
      {"BORN", 1, KeyType::Numeric, numeric_key(2450701)},  // Julian day numbers
      {"BORN", 3, KeyType::Numeric, numeric_key(2451545)},
      {"BORN", 2, KeyType::Numeric, numeric_key(0)},
      {"BORN+1", 1, KeyType::Numeric, numeric_key(2450702)},
  };
  for (const ExprCase& c : cases) {
    std::string error;
    auto expr = KeyExpression::compile(c.text, table_.fields, &error);
    ASSERT_NE(expr, nullptr) << c.text << ": " << error;
    EXPECT_EQ(expr->type(), c.type) << c.text;
    ASSERT_EQ(expr->key_length(), static_cast<int>(c.key.size())) << c.text;
    // The buffer is filled with '?', so any byte that evaluate() does not write shows up in the
    // comparison. The key length is asserted first so that the buffer is exactly as long as the
    // key.
    std::string key(c.key.size(), '?');
    expr->evaluate(table_.record(c.recno), reinterpret_cast<uint8_t*>(key.data()));
    EXPECT_EQ(key, c.key) << c.text << " on record " << c.recno;
    // text() gives the expression as it was written, with its letter case kept.
    EXPECT_EQ(expr->text(), c.text);
  }
}

// Each case only needs its reason to appear somewhere in the error message, not the whole message.
TEST_F(KeyExpressionTest, RefusesWhatCannotBeAKey) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"NAME+YEAR", "type mismatch"},
      {"YEAR+NAME", "type mismatch"},
      {"-NAME", "type mismatch"},
      {"NOSUCH", "unknown field NOSUCH"},
      {"FLAG", "cannot be part of a key"},
      {"STR(NAME)", "STR() needs a number"},
      {"STR(YEAR,YEAR)", "must be a constant"},
      {"STR(YEAR,0)", "out of range"},
      {"STR(YEAR,4,2,1)", "one to three"},
      {"UPPER(YEAR)", "UPPER()"},
      {"SUBSTR(NAME,0)", "out of range"},
      {"SUBSTR(NAME,11)", "out of range"},
      {"SUBSTR(NAME,1,0)", "key is empty"},
      {"LEFT(NAME,2)", "unknown function LEFT()"},
      {"NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME", "longer than 100"},
      {"(NAME", "expected ')'"},
      {"NAME)", "unexpected ')'"},
      {"NAME*2", "unexpected '*'"},
      {"'abc", "unterminated string"},
      {"", "ends too early"},
      {"1.2.3", "bad number"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(KeyExpression::compile(c.text, table_.fields, &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

// 100000 open parentheses, 100000 unary minus signs and 5001 terms joined by plus signs must each
// be refused with an error, not recursed into. The message is checked only for the last of them.
TEST_F(KeyExpressionTest, DeepOrLongTextIsRefusedNotRecursedInto) {
  std::string error;
  EXPECT_EQ(KeyExpression::compile(std::string(100000, '('), table_.fields, &error), nullptr);
  EXPECT_EQ(KeyExpression::compile(std::string(100000, '-') + "1", table_.fields, &error), nullptr);
  std::string sum = "1";
  for (int i = 0; i < 5000; ++i) sum += "+1";
  EXPECT_EQ(KeyExpression::compile(sum, table_.fields, &error), nullptr);
  EXPECT_NE(error.find("too complex"), std::string::npos) << error;
}

}  // namespace
