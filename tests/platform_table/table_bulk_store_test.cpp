// Numbers stored into many records in few writes: only the records whose
// bytes change are written, each run of them whole in one write, and the
// file ends as record-by-record writes through the buffer would leave it.
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/table/dbf_bulk_read.h"
#include "platform/table/dbf_bulk_write.h"
#include "table_test_util.h"

namespace table_test {
namespace {

constexpr int kRecords = 10;

// The record writes the store made, as (first record, records), leaving out
// the header's date.
struct RunWrites {
  std::vector<std::pair<int32_t, int32_t>> runs;
};

RunWrites record_writes(const FileCalls& calls, int header_len, int rec_len) {
  RunWrites w;
  for (const auto& [bytes, at] : calls.writes)
    if (at >= header_len)
      w.runs.emplace_back(static_cast<int32_t>((at - header_len) / rec_len + 1),
                          static_cast<int32_t>(bytes / static_cast<size_t>(rec_len)));
  return w;
}

// One failing or short write of the file seam, then the system's again.
struct FailingWrite {
  static inline int left = 0;  // writes still to pass before the one that fails
  static inline bool shorten = false;
  static inline bool fired = false;
  static ssize_t pwrite(int fd, const void* b, size_t n, off_t at) {
    if (fired || left-- > 0) return ::pwrite(fd, b, n, at);
    fired = true;
    if (shorten && n > 1) return ::pwrite(fd, b, n / 2, at);  // the next part then fails
    errno = EIO;
    return -1;
  }
  static ssize_t pwrite_after_short(int fd, const void* b, size_t n, off_t at) {
    if (fired && shorten) {
      shorten = false;
      errno = ENOSPC;
      return -1;
    }
    return pwrite(fd, b, n, at);
  }
  static void install(int pass, bool short_write) {
    left = pass;
    shorten = short_write;
    fired = false;
    FileOps ops = system_file_ops();
    ops.pwrite = &FailingWrite::pwrite_after_short;
    set_file_ops(ops);
  }
};

class BulkStoreTest : public TableTest {
 protected:
  // COUNT N(1), PRICE N(7,2), TOTAL N(12), NAME C(5): record r holds count
  // r % 10, price r * 1.25 and total 1000 * r, written through the buffer.
  // With `named`, NAME holds "n<r>" and record 4 is marked deleted.
  std::string make(const std::string& name, bool named, const std::vector<double>& rows = {}) {
    std::string p = path(name);
    EXPECT_EQ(tbl_create(p, {{"NAME", 'C', 5}, {"COUNT", 'N', 1}, {"PRICE", 'N', 7, 2}, {"TOTAL", 'N', 12}}),
              0);
    EXPECT_GE(tbl_open(p), 0);
    for (int r = 1; r <= kRecords; ++r) {
      tbl_go(0);
      const double* row = rows.empty() ? nullptr : &rows[static_cast<size_t>(3 * (r - 1))];
      if (named) {
        EXPECT_EQ(fld_replace(fld_ref("NAME"), "n" + std::to_string(r)), 0);
      }
      EXPECT_EQ(fld_replace(fld_ref("COUNT"), row ? row[0] : r % 10), 0);
      EXPECT_EQ(fld_replace(fld_ref("PRICE"), row ? row[1] : r * 1.25), 0);
      EXPECT_EQ(fld_replace(fld_ref("TOTAL"), row ? row[2] : 1000.0 * r), 0);
      EXPECT_EQ(tbl_write(0), 0);
    }
    if (named) {
      EXPECT_EQ(tbl_delete(4), 0);
    }
    tbl_close();
    return p;
  }
  static std::vector<double> standard_rows() {
    std::vector<double> rows;
    for (int r = 1; r <= kRecords; ++r) rows.insert(rows.end(), {r % 10 * 1.0, r * 1.25, 1000.0 * r});
    return rows;
  }
  int fields_[3] = {1, 2, 3};  // COUNT, PRICE, TOTAL
};

// Blank records with their numbers: the records whose numbers change are
// written, consecutive ones in one write, and the file is byte for byte the
// one that writing every record through the buffer gives.
TEST_F(BulkStoreTest, RowsWriteOnlyTheChangedRecordsInRuns) {
  const struct {
    const char* what;
    std::vector<int> changed;  // records given new numbers
    std::vector<std::pair<int32_t, int32_t>> runs;
  } cases[] = {
      {"cards 1, 2, 3 and 7", {1, 2, 3, 7}, {{1, 3}, {7, 1}}},
      {"nothing changed", {}, {}},
      {"every card", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {{1, 10}}},
      {"the last alone", {10}, {{10, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<double> rows = standard_rows();
    for (int r : c.changed) {
      double* row = &rows[static_cast<size_t>(3 * (r - 1))];
      row[0] = (r + 5) % 10;
      row[1] = r * 2.5 + 0.005;  // rounded half away from zero, as the buffer rounds it
      row[2] = -7.0 * r;
    }
    const std::string p = make("ROWS.DBF", false);
    const std::string want = make("WANT.DBF", false, rows);
    const std::vector<uint8_t> before = read_bytes(p);
    ASSERT_GE(tbl_open(p), 0);
    FileCalls& calls = watch_file_calls();
    int32_t written = -1;
    std::vector<UnfitNumber> unfit;
    EXPECT_EQ(tbl_store_rows(1, kRecords, fields_, 3, rows.data(), &written, &unfit), 0) << c.what;
    reset_file_ops();
    EXPECT_EQ(record_writes(calls, 161, 26).runs, c.runs) << c.what;
    EXPECT_EQ(written, static_cast<int32_t>(c.changed.size())) << c.what;
    EXPECT_TRUE(unfit.empty());
    tbl_close();
    std::vector<uint8_t> after = read_bytes(p), expected = read_bytes(want);
    // The header's date may differ; every record is what the buffer writes.
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_TRUE(std::equal(after.begin() + 32, after.end(), expected.begin() + 32)) << c.what;
    if (c.changed.empty()) {
      EXPECT_EQ(after, before);
    }
  }
  EXPECT_EQ(all_messages(), "");
}

// Numbers put into records kept otherwise as they are (name, deletion
// mark): a record whose numbers come out the same is not written, and runs
// of changed records go out in one write each.
TEST_F(BulkStoreTest, FieldsAtKeepTheRestOfEachRecord) {
  const std::string p = make("AT.DBF", true);
  const std::vector<uint8_t> before = read_bytes(p);
  ASSERT_GE(tbl_open(p), 0);
  const int32_t records[] = {1, 2, 3, 4, 7, 9};
  // Record 2's numbers are the ones it holds; record 4 is marked deleted.
  const double rows[] = {5, 9.99, 1, 2, 2.5, 2000, 7, 0, -3, 8, 1, 2, 1, 1, 1, 0, 0, 0};
  const int fields[] = {1, 2, 3};
  FileCalls& calls = watch_file_calls();
  int32_t written = 0;
  ASSERT_EQ(tbl_store_fields_at(records, 6, fields, 3, rows, &written), 0);
  reset_file_ops();
  EXPECT_EQ(record_writes(calls, 161, 26).runs,
            (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 2}, {7, 1}, {9, 1}}));
  EXPECT_EQ(written, 5);
  // What the buffer sees: each listed record's numbers, and its name and mark.
  const struct {
    int32_t record;
    double count, price, total;
    const char* name;
    bool deleted;
  } expect[] = {{1, 5, 9.99, 1, "n1", false}, {2, 2, 2.5, 2000, "n2", false},    {3, 7, 0, -3, "n3", false},
                {4, 8, 1, 2, "n4", true},     {5, 5, 6.25, 5000, "n5", false},   {7, 1, 1, 1, "n7", false},
                {9, 0, 0, 0, "n9", false},    {10, 0, 12.5, 10000, "n10", false}};
  for (const auto& e : expect) {
    tbl_go(e.record);
    EXPECT_EQ(fld_double(1), e.count) << e.record;
    EXPECT_EQ(fld_double(2), e.price) << e.record;
    EXPECT_EQ(fld_double(3), e.total) << e.record;
    EXPECT_EQ(fld_str(0), std::string(e.name) + std::string(5 - std::strlen(e.name), ' ')) << e.record;
    EXPECT_EQ(tbl_is_deleted(), e.deleted ? 1 : 0) << e.record;
  }
  tbl_close();
  // Records 2, 5, 6, 8 and 10 were not touched.
  const std::vector<uint8_t> after = read_bytes(p);
  for (int r : {2, 5, 6, 8, 10}) {
    const auto at = static_cast<std::ptrdiff_t>(161 + 26 * (r - 1));
    EXPECT_TRUE(std::equal(after.begin() + at, after.begin() + at + 26, before.begin() + at)) << r;
  }
}

// Each number is formatted as the record buffer formats it; one that does
// not fit its field leaves its whole record as it was, and is told.
TEST_F(BulkStoreTest, NumbersReadAsTheBufferWritesThemAndOverflowsAreLeft) {
  const struct {
    int field;  // 1 COUNT N(1), 2 PRICE N(7,2), 3 TOTAL N(12)
    double value;
  } cases[] = {{1, 0},
               {1, 9},
               {1, 10},
               {1, -1},
               {1, -0.0},
               {1, 2.5},
               {2, 0},
               {2, 2.675},
               {2, -12.5},
               {2, 9999.994},
               {2, 99999.995},
               {2, 1e6},
               {3, 0},
               {3, 123456789},
               {3, -99999999999},
               {3, 1e12},
               {3, 4503599627370497.0},
               {3, 0.5},
               {3, -0.5},
               {3, 1e15}};
  for (const auto& c : cases) {
    const std::string p = make("FMT.DBF", false);
    ASSERT_GE(tbl_open(p), 0);
    tbl_go(3);
    const int buffered = fld_replace(c.field, c.value);
    std::string text = fld_str(c.field);
    std::vector<UnfitNumber> unfit;
    const int32_t record = 3;
    ASSERT_EQ(tbl_store_fields_at(&record, 1, &c.field, 1, &c.value, nullptr, &unfit), 0);
    tbl_go(3);
    if (buffered > 0) {
      ASSERT_EQ(unfit.size(), 1u) << c.value;
      EXPECT_EQ(unfit[0].row, 0);
      EXPECT_EQ(unfit[0].value, c.value);
      tbl_close();
      ASSERT_GE(tbl_open(p), 0);
      tbl_go(3);
      EXPECT_EQ(fld_double(3), 3000) << c.value;  // the record is as it was
      EXPECT_EQ(fld_double(1), 3) << c.value;
    } else {
      EXPECT_TRUE(unfit.empty()) << c.value;
      tbl_close();
      ASSERT_GE(tbl_open(p), 0);
      tbl_go(3);
      EXPECT_EQ(fld_str(c.field), text) << c.field << " " << c.value;
    }
    tbl_close();
  }
}

// A failed or short write is reported and returns failure; the same store
// repeated leaves the file as one that never failed. Records outside the
// table and tables ordered by an index are refused before anything is written.
TEST_F(BulkStoreTest, FailuresAreReportedAndARepeatCompletes) {
  std::vector<double> rows = standard_rows();
  for (int r : {2, 3, 8}) rows[static_cast<size_t>(3 * (r - 1))] = 0;  // two runs: 2-3 and 8
  const std::string want = make("WANT.DBF", false, rows);
  const struct {
    const char* what;
    int pass;  // writes that pass before the failing one
    bool short_write;
  } cases[] = {{"first run fails", 0, false},
               {"second run fails", 1, false},
               {"first run cut short", 0, true},
               {"second run cut short", 1, true}};
  for (const auto& c : cases) {
    messages_.clear();
    const std::string p = make("FAIL.DBF", false);
    ASSERT_GE(tbl_open(p), 0);
    FailingWrite::install(c.pass, c.short_write);
    int32_t written = 0;
    EXPECT_NE(tbl_store_rows(1, kRecords, fields_, 3, rows.data(), &written), 0) << c.what;
    EXPECT_NE(all_messages().find("were not written"), std::string::npos) << c.what;
    reset_file_ops();
    EXPECT_EQ(tbl_store_rows(1, kRecords, fields_, 3, rows.data(), &written), 0) << c.what;
    tbl_close();
    const std::vector<uint8_t> after = read_bytes(p), expected = read_bytes(want);
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_TRUE(std::equal(after.begin() + 32, after.end(), expected.begin() + 32)) << c.what;
  }
  const std::string p = make("REFUSE.DBF", false);
  const std::vector<uint8_t> before = read_bytes(p);
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_NE(tbl_store_rows(9, 3, fields_, 3, rows.data()), 0);  // would append record 11
  EXPECT_NE(tbl_store_rows(0, 3, fields_, 3, rows.data()), 0);
  const int32_t backwards[] = {5, 4};
  EXPECT_NE(tbl_store_fields_at(backwards, 2, fields_, 1, rows.data()), 0);
  const int unknown[] = {9};
  EXPECT_NE(tbl_store_rows(1, 3, unknown, 1, rows.data()), 0);
  ASSERT_GE(idx_create(path("REFUSE.NDX"), "TOTAL", 0, 0), 0);
  EXPECT_NE(tbl_store_rows(1, 3, fields_, 3, rows.data()), 0);
  tbl_close();
  const std::vector<uint8_t> after = read_bytes(p);
  EXPECT_TRUE(std::equal(after.begin() + 32, after.end(), before.begin() + 32));
  EXPECT_EQ(after.size(), before.size());
}

// Letters of a run read in bulk: a field's first character, NUL read as a blank.
TEST_F(BulkStoreTest, LettersOfARun) {
  const std::string p = make("LET.DBF", true);
  std::vector<uint8_t> bytes = read_bytes(p);
  bytes[161 + 26 * 4 + 1] = 0;  // record 5's NAME starts with a NUL
  write_bytes(p, bytes);
  ASSERT_GE(tbl_open(p), 0);
  const int fields[] = {0, 1};  // NAME, COUNT
  char out[2 * kRecords] = {};
  ASSERT_EQ(tbl_read_letters(4, 20, fields, 2, out), 7);
  EXPECT_EQ(std::string(out, 14), "n4 5n6n7n8n9n0");
  const int unknown[] = {12};
  EXPECT_EQ(tbl_read_letters(1, 2, unknown, 1, out), -1);
}

// The held records of a run with their counts as digits: the same records
// as tbl_read_held finds, and the numbers it reads, whatever byte stands in
// a count (digits, blanks, "0", a sign, an asterisk, a NUL); a deletion
// mark is no count; a field wider than one character is refused.
TEST_F(BulkStoreTest, HeldDigitsAreTheHeldRecordsNumbers) {
  const std::string p = path("DIGITS.DBF");
  ASSERT_EQ(tbl_create(p, {{"A", 'N', 1}, {"B", 'N', 1}, {"C", 'N', 1}, {"WIDE", 'N', 3}}), 0);
  ASSERT_GE(tbl_open(p), 0);
  // The counts' bytes of records 1 to 10, written into the file as they are.
  const char* const rows[] = {"   ", "000", "1  ", "0 9", "-  ", "  *", "0 5", "  ", "987", " + "};
  for (int r = 0; r < 10; ++r) {
    tbl_go(0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  ASSERT_EQ(tbl_delete(1), 0);
  tbl_close();
  std::vector<uint8_t> bytes = read_bytes(p);
  for (size_t r = 0; r < 10; ++r)
    for (size_t j = 0; j < 3; ++j)
      bytes[161 + 7 * r + 1 + j] = static_cast<uint8_t>(rows[r][j]);  // record 8's C: NUL
  write_bytes(p, bytes);
  ASSERT_GE(tbl_open(p), 0);
  const int fields[] = {0, 1, 2};
  for (int32_t first : {1, 4}) {
    int32_t at[10], at_digits[10];
    double numbers[30];
    int8_t digits[30];
    const int32_t held = tbl_read_held(first, 8, fields, 3, at, numbers);
    ASSERT_EQ(tbl_read_held_digits(first, 8, fields, 3, at_digits, digits), held) << first;
    for (int32_t h = 0; h < held; ++h) {
      EXPECT_EQ(at_digits[h], at[h]) << first;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(digits[3 * h + j], numbers[3 * h + j]) << first << " " << at[h];
    }
  }
  int32_t at[10];
  int8_t digits[30];
  // All but records 1 and 2: a NUL may be a count to another reader, and reads 0.
  EXPECT_EQ(tbl_read_held_digits(1, 10, fields, 3, at, digits), 8);
  const int wide[] = {0, 3};
  EXPECT_EQ(tbl_read_held_digits(1, 10, wide, 2, at, digits), -1);
  EXPECT_NE(all_messages().find("one-character"), std::string::npos);
}

}  // namespace
}  // namespace table_test
