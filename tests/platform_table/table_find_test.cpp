// Records whose numeric field may hold one of a few whole numbers, told from
// the field's bytes.
#include <cmath>

#include "table_test_util.h"

namespace table_test {
namespace {

class FindTest : public TableTest {
 protected:
  // LONG (12 characters, read byte by byte) and SHORT (5, read as a word;
  // the last field, so that the last record's field ends the block). Laid
  // down as character fields so that any bytes can be written; the search
  // looks only at the bytes.
  void make(const std::vector<std::string>& texts) {
    const std::string p = path("FIND.DBF");
    ASSERT_EQ(tbl_create(p, {{"LONG", 'C', 12}, {"SHORT", 'C', 5}}), 0);
    ASSERT_GE(tbl_open(p), 0);
    for (const std::string& text : texts) {
      tbl_go(0);
      ASSERT_EQ(fld_replace(fld_ref("LONG"), std::string(12 - text.size(), ' ') + text), 0);
      ASSERT_EQ(fld_replace(fld_ref("SHORT"), std::string(5 - text.size(), ' ') + text), 0);
      ASSERT_EQ(tbl_write(0), 0);
    }
  }
  std::vector<int32_t> find(const char* field, int32_t first, int32_t count, std::vector<int32_t> wanted) {
    std::vector<int32_t> at(static_cast<size_t>(count));
    const int32_t n = tbl_find_numbers(first, count, fld_ref(field), wanted.data(),
                                       static_cast<int>(wanted.size()), at.data());
    EXPECT_GE(n, 0) << all_messages();
    at.resize(static_cast<size_t>(std::max(n, 0)));
    return at;
  }
};

TEST_F(FindTest, UsualTextsAreToldByTheirBytesAndAnyOtherMayHoldTheNumber) {
  const struct {
    std::string text;  // five characters
    bool found;
  } cases[] = {
      // The numbers sought, as dBASE writes them.
      {"   12", true},
      {"    3", true},
      // Other numbers as dBASE writes them; blanks and a zero read 0.
      {"  120", false},
      {"   13", false},
      {"   21", false},
      {"99999", false},
      {"     ", false},
      {"    0", false},
      // Leading zeros, a point, a sign, blanks or letters among the digits, NULs.
      {"  012", true},
      {"00000", true},
      {" 12.0", true},
      {" 12.9", true},
      {"  -12", true},
      {"  +3 ", true},
      {"12   ", true},
      {" 1 2 ", true},
      {"  1x2", true},
      {std::string(3, '\0') + "12", true},
      {std::string("   1") + '\0', true},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.text);
  make(texts);
  for (const char* field : {"SHORT", "LONG"}) {
    SCOPED_TRACE(field);
    const std::vector<int32_t> at = find(field, 1, static_cast<int32_t>(texts.size()), {12, 3, -1});
    std::vector<int32_t> expected;
    for (size_t i = 0; i < std::size(cases); ++i)
      if (cases[i].found) expected.push_back(static_cast<int32_t>(i));
    EXPECT_EQ(at, expected);
    // Nothing left out holds a number sought, however it is read.
    for (size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].found) continue;
      ASSERT_EQ(tbl_go(static_cast<int32_t>(i + 1)), kTblOk);
      const double v = std::trunc(fld_double(fld_ref(field)));
      EXPECT_TRUE(v != 12 && v != 3) << cases[i].text;
    }
  }
}

TEST_F(FindTest, ALongRunIsSearchedAcrossItsBlocksFromAnyStart) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 30000; ++i) texts.push_back(std::to_string(i % 1000));
  make(texts);
  const struct {
    int32_t first, count;
  } runs[] = {{1, 30000}, {4321, 9000}, {29000, 5000}, {30000, 1}, {30001, 10}};
  for (const auto& r : runs) {
    for (const char* field : {"SHORT", "LONG"}) {
      SCOPED_TRACE(std::string(field) + " from " + std::to_string(r.first));
      // Wanted 7 and 999; every other number is in its usual text.
      std::vector<int32_t> want;
      for (int32_t i = r.first; i < r.first + r.count && i <= 30000; ++i)
        if (i % 1000 == 7 || i % 1000 == 999) want.push_back(i - r.first);
      const std::vector<int32_t> at = find(field, r.first, r.count, {7, 999});
      EXPECT_EQ(at, want);
    }
  }
  // The buffer and the position stay.
  ASSERT_EQ(tbl_go(5), kTblOk);
  find("SHORT", 1, 30000, {7});
  EXPECT_EQ(tbl_recno(), 5);
  EXPECT_EQ(fld_double(fld_ref("SHORT")), 5);
}

TEST_F(FindTest, RefusalsAndNothingToSearch) {
  make({"    1", "    2"});
  int32_t at[4] = {};
  const int32_t one = 1;
  EXPECT_EQ(tbl_find_numbers(1, 2, 99, &one, 1, at), -1);
  EXPECT_NE(all_messages().find("unknown field"), std::string::npos);
  EXPECT_EQ(tbl_find_numbers(0, 2, fld_ref("SHORT"), &one, 1, at), 0);
  EXPECT_EQ(tbl_find_numbers(1, 0, fld_ref("SHORT"), &one, 1, at), 0);
  // A number wider than the field is never its usual text.
  const int32_t wide = 123456;
  EXPECT_EQ(tbl_find_numbers(1, 2, fld_ref("SHORT"), &wide, 1, at), 0);
}

}  // namespace
}  // namespace table_test
