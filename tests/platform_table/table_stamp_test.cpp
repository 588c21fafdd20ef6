// The header's last-update date, and writing empty texts.
#include <stdlib.h>

#include "table_test_util.h"

namespace table_test {
namespace {

TEST_F(TableTest, SourceDateEpochFixesTheHeaderDate) {
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 UTC
  std::string p = make_cards("STAMP.DBF", 2);
  ::unsetenv("SOURCE_DATE_EPOCH");
  std::vector<uint8_t> bytes = read_bytes(p);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[1], 123);  // years since 1900
  EXPECT_EQ(bytes[2], 11);
  EXPECT_EQ(bytes[3], 14);
}

TEST_F(TableTest, EmptyTextBlanksTheField) {
  std::string p = make_cards("EMPTY.DBF", 1);
  ASSERT_GE(tbl_open(p), 0);
  tbl_go(1);
  EXPECT_EQ(fld_replace(fld_ref("NAME"), std::string_view()), 0);
  ASSERT_EQ(tbl_write(1), 0);
  tbl_go(1);
  EXPECT_EQ(fld_str(fld_ref("NAME")), std::string(12, ' '));
}

}  // namespace
}  // namespace table_test
