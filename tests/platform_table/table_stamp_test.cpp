// The header's last-update date, and writing empty texts.
#include <stdlib.h>

#include <functional>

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

// A table last written on 15 December 1997, then worked on "today" (14
// November 2023, fixed through SOURCE_DATE_EPOCH): every kind of record write
// brings the header's date up to today, reading leaves it, and the header is
// written once per opening, not with every record.
TEST_F(TableTest, WritingRecordsRefreshesTheHeaderDateOncePerOpening) {
  struct DateCase {
    const char* what;
    std::function<void()> work;
    bool refreshed;
  };
  const DateCase cases[] = {
      {"read only",
       [] {
         for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) (void)fld_str(0);
       },
       false},
      {"rewrite",
       [] {
         tbl_go(2);
         EXPECT_EQ(fld_replace(0, "changed"), 0);
         EXPECT_EQ(tbl_write(2), 0);
       },
       true},
      {"append",
       [] {
         tbl_go(0);
         EXPECT_EQ(fld_replace(0, "new"), 0);
         EXPECT_EQ(tbl_write(0), 0);
       },
       true},
      {"deletion mark", [] { EXPECT_EQ(tbl_delete(1), 0); }, true},
      {"pack",
       [] {
         EXPECT_EQ(tbl_delete(1), 0);
         EXPECT_EQ(tbl_pack(), 0);
       },
       true},
      {"removal of records", [] { EXPECT_EQ(tbl_remove_range(1, 2), 0); }, true},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("SOURCE_DATE_EPOCH", "882144000", 1);  // 1997-12-15 UTC
    std::string p = make_cards("DATED.DBF", 3);
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 UTC
    ASSERT_GE(tbl_open(p), 0);
    c.work();
    tbl_close();
    ::unsetenv("SOURCE_DATE_EPOCH");
    std::vector<uint8_t> bytes = read_bytes(p);
    ASSERT_GE(bytes.size(), 4u);
    const std::vector<uint8_t> date(bytes.begin() + 1, bytes.begin() + 4);
    EXPECT_EQ(date, c.refreshed ? (std::vector<uint8_t>{123, 11, 14}) : (std::vector<uint8_t>{97, 12, 15}));
  }

  ::setenv("SOURCE_DATE_EPOCH", "882144000", 1);
  std::string p = make_cards("DATED.DBF", 3);
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  ASSERT_GE(tbl_open(p), 0);
  const auto& writes = watch_file_calls().writes;
  for (int32_t r : {1, 2, 3}) {
    tbl_go(r);
    ASSERT_EQ(tbl_write(r), 0);
  }
  tbl_go(0);
  ASSERT_EQ(tbl_write(0), 0);
  reset_file_ops();
  ::unsetenv("SOURCE_DATE_EPOCH");
  const off_t data = 32 + 3 * 32 + 1;
  const std::vector<std::pair<size_t, off_t>> expected = {
      {3, 1},  // the date, before the first record
      {24, data},      {24, data + 24}, {24, data + 48},
      {25, data + 72}, {7, 1},  // the append: record and marker, then date and count as always
  };
  EXPECT_EQ(writes, expected);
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
