// Writes and packs retried until they succeed, with a fault at each write call in turn.
#include "core/main_screen.h"
#include "core/services.h"
#include "fault_plan.h"
#include "platform/table/ndx_file.h"
#include "program_fixture.h"

namespace {

class RetryTest : public ProgramDirTest {
 protected:
  // NAMES.DBF with three records and an index on NAME, open and ordered.
  void make_table() {
    write_table("NAMES.DBF", {{"NAME", 'C', 10}, {"YEAR", 'N', 4}}, {{"NAME", "Orr"}, {"YEAR", "1966"}});
    ASSERT_GE(tbl_open("NAMES.DBF"), 0);
    for (const char* n : {"Hull", "Beliveau"}) {
      tbl_go(0);
      EXPECT_EQ(fld_replace(fld_ref("NAME"), n), 0);
      ASSERT_EQ(tbl_write(0), 0);
    }
    ASSERT_GE(idx_create("NAMES.NDX", "NAME", 0, 0), 0);
  }
  // The names in index order.
  std::string walk() {
    std::string s;
    for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) s += fld_str(fld_ref("NAME")).substr(0, 4) + ",";
    return s;
  }
  ScriptedSession session_;
};

// However far an append got before its write failed, the retry leaves exactly
// one new record, in the table and in its index.
TEST_F(RetryTest, AFailedAppendIsRetriedWithoutASecondCopy) {
  long points = 0;
  {
    make_table();
    FaultPlan count(FaultKind::Write);
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("NAME"), "Gretzky"), 0);
    append_with_retry();
    points = count.calls();
    tbl_close_all();
  }
  ASSERT_GT(points, 1);
  for (long n = 1; n <= points; ++n) {
    std::filesystem::remove("NAMES.DBF");
    std::filesystem::remove("NAMES.NDX");
    make_table();
    session_->push_keys("Enter");  // the key that answers the error box
    {
      FaultPlan plan(FaultKind::Write, n, ENOSPC);
      tbl_go(0);
      EXPECT_EQ(fld_replace(fld_ref("NAME"), "Gretzky"), 0);
      append_with_retry();
      EXPECT_TRUE(plan.fired()) << n;
    }
    EXPECT_EQ(tbl_reccount(), 4) << "fault at write " << n;
    EXPECT_EQ(walk(), "Beli,Gret,Hull,Orr ,") << "fault at write " << n;
    EXPECT_EQ(session_->keys_left(), 0u) << "fault at write " << n;
    tbl_close_all();
    std::string error;
    FieldList fields = {{"NAME", 'C', 10, 0, 1}, {"YEAR", 'N', 4, 0, 11}};
    auto ndx = NdxFile::open("NAMES.NDX", fields, &error);
    ASSERT_TRUE(ndx) << error;
    EXPECT_EQ(ndx->check(), "") << "fault at write " << n;
  }
}

TEST_F(RetryTest, AFailedPackIsShownAndRetried) {
  make_table();
  EXPECT_EQ(tbl_delete(2), 0);
  session_->push_keys("Enter");
  {
    FaultPlan plan(FaultKind::Rename, 1, EIO);
    pack_with_retry();
    EXPECT_TRUE(plan.fired());
  }
  EXPECT_EQ(tbl_reccount(), 2);
  EXPECT_EQ(session_->keys_left(), 0u);
}

}  // namespace
