// Numeric fields of a run of records read in bulk.
#include <cerrno>

#include "platform/table/dbf_bulk_write.h"
#include "table_test_util.h"

namespace table_test {
namespace {

class BulkTest : public TableTest {
 protected:
  // COUNT N(1) holding 0..9 or blank, PRICE N(7,2), NAME C(5).
  std::string make(int n) {
    std::string p = path("BULK.DBF");
    EXPECT_EQ(tbl_create(p, {{"NAME", 'C', 5}, {"COUNT", 'N', 1}, {"PRICE", 'N', 7, 2}}), 0);
    EXPECT_GE(tbl_open(p), 0);
    for (int i = 1; i <= n; ++i) {
      tbl_go(0);
      if (i % 3 != 0) {
        EXPECT_EQ(fld_replace(fld_ref("COUNT"), static_cast<double>(i % 10)), 0);  // every third blank
      }
      // Past record 7,999 the price overflows into asterisks, which the bulk read must read as the fields do.
      EXPECT_GE(fld_replace(fld_ref("PRICE"), i * 1.25), 0);
      EXPECT_EQ(tbl_write(0), 0);
    }
    return p;
  }
};

TEST_F(BulkTest, ReadsTheSameNumbersAsTheFieldsThemselves) {
  make(30000);  // more than one read of the bulk buffer
  const int fields[] = {fld_ref("COUNT"), fld_ref("PRICE")};
  std::vector<double> out(2 * 30000);
  ASSERT_EQ(tbl_read_numbers(1, 30000, fields, 2, out.data()), 30000);
  tbl_go(1);
  for (int r = 1; r <= 30000; ++r, tbl_skip(1)) {
    ASSERT_EQ(out[static_cast<size_t>(2 * (r - 1))], fld_double(fields[0])) << r;
    ASSERT_EQ(out[static_cast<size_t>(2 * (r - 1) + 1)], fld_double(fields[1])) << r;
  }
}

TEST_F(BulkTest, RangesAndRefusals) {
  make(10);
  const int count[] = {fld_ref("COUNT")};
  double out[20] = {};
  const struct {
    int32_t first, count, read;
  } cases[] = {{1, 10, 10}, {8, 10, 3}, {11, 5, 0}, {0, 5, 0}, {3, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(tbl_read_numbers(c.first, c.count, count, 1, out), c.read) << c.first;
  const int unknown[] = {7};
  EXPECT_EQ(tbl_read_numbers(1, 1, unknown, 1, out), -1);
  // Neither the buffer nor the position moved.
  tbl_go(4);
  EXPECT_EQ(tbl_read_numbers(1, 10, count, 1, out), 10);
  EXPECT_EQ(tbl_recno(), 4);
  EXPECT_EQ(fld_double(count[0]), 4);
}

// A run picked out of a large table reads its own records, not a block
// ahead of them; a walk from held record to held record over the whole
// table reads it once, in large blocks.
TEST_F(BulkTest, APickedRunReadsJustItsRecordsAWalkReadsAhead) {
  make(30000);  // 14-byte records
  const int fields[] = {fld_ref("COUNT"), fld_ref("PRICE")};
  FileCalls& calls = watch_file_calls();
  std::vector<double> out(2 * 30000);
  ASSERT_EQ(tbl_read_numbers(7000, 10, fields, 2, out.data()), 10);
  EXPECT_EQ(calls.read_bytes, 10u * 14u);
  EXPECT_EQ(out[0], 0);        // record 7000: a multiple of 10, held as 0
  EXPECT_EQ(out[3], 8751.25);  // record 7001's price
  calls.reads = 0;
  int held = 0;
  for (int32_t r = tbl_next_held(1, fields, 1); r >= 1 && r <= 30000; r = tbl_next_held(r + 1, fields, 1))
    ++held;
  EXPECT_EQ(held, 18000);  // all but the blank third and the zeros of the rest
  EXPECT_LE(calls.reads, 3) << "420,000 bytes in blocks of 256 KiB";
  reset_file_ops();
}

// Opening a table reads its header and first record, not a block ahead:
// the update opens a dozen tables only to read them in bulk. A scan reads
// ahead from its first step on.
TEST_F(BulkTest, AnOpenReadsTheFirstRecordAloneAScanReadsAhead) {
  const std::string p = make(30000);
  tbl_close();
  FileCalls& calls = watch_file_calls();
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_LT(calls.read_bytes, 1024u) << "the header and record 1";
  EXPECT_EQ(fld_double(fld_ref("PRICE")), 1.25);
  const size_t opened = calls.read_bytes;
  ASSERT_EQ(tbl_skip(1), kTblOk);
  EXPECT_EQ(fld_double(fld_ref("PRICE")), 2.5);
  EXPECT_GE(calls.read_bytes - opened, 64u * 1024 - 14) << "a block ahead";
  reset_file_ops();
}

TEST_F(BulkTest, TheNextHeldRecordIsFoundFromAnyStart) {
  make(12);                     // COUNT: i % 10, blank on every third record; record 10 holds "0"
  ASSERT_EQ(tbl_delete(6), 0);  // a deletion mark is not a count
  const int count[] = {fld_ref("COUNT")};
  const int price[] = {fld_ref("PRICE")};
  const struct {
    int32_t first, next;
  } cases[] = {
      {1, 1},   {3, 4},    // 3 blank
      {6, 7},              // 6 blank and marked
      {9, 11},  {10, 11},  // 9 blank, 10 "0"
      {12, 13},            // 12 blank, then the end: reccount() + 1
      {20, 13}, {0, 1},   {-5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(tbl_next_held(c.first, count, 1), c.next) << c.first;
  EXPECT_EQ(tbl_next_held(3, price, 1), 3);
  const int unknown[] = {9};
  EXPECT_EQ(tbl_next_held(1, unknown, 1), -1);
}

// A long run of blank counts, as a quantity table holds, with one count
// somewhere inside: every place of it is found, however the run is cut.
TEST_F(BulkTest, ALoneCountInALongBlankRunIsFound) {
  std::string p = path("COUNTS.DBF");
  ASSERT_EQ(tbl_create(p, {{"A", 'N', 1}, {"B", 'N', 1}, {"C", 'N', 1}, {"D", 'N', 1}, {"E", 'N', 1}}), 0);
  ASSERT_GE(tbl_open(p), 0);
  for (int i = 1; i <= 5000; ++i) {
    tbl_go(0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  const int fields[] = {fld_ref("A"), fld_ref("B"), fld_ref("C"), fld_ref("D"), fld_ref("E")};
  for (int32_t held : {1, 11, 12, 4321, 5000}) {
    for (int f = 0; f < 5; ++f) {
      ASSERT_EQ(tbl_go(held), kTblOk);
      EXPECT_EQ(fld_replace(fields[f], 2.0), 0);
      ASSERT_EQ(tbl_write(held), 0);
      for (int32_t from : {1, held / 2, held})
        EXPECT_EQ(tbl_next_held(from, fields, 5), held) << held << " field " << f << " from " << from;
      EXPECT_EQ(tbl_next_held(held + 1, fields, 5), 5001) << held << " field " << f;
      EXPECT_EQ(fld_replace(fields[f], 0.0), 0);  // "0": still none held
      ASSERT_EQ(tbl_write(held), 0);
      EXPECT_EQ(tbl_next_held(1, fields, 5), 5001) << held << " field " << f;
    }
  }
}

// The held records of a run, and their numbers, are those a record-by-record
// reading finds: wide fields, and one-character counts told eight bytes at
// a time (with bytes other than digits and blanks among them), in runs cut
// anywhere, across the read-ahead blocks and past the end.
TEST_F(BulkTest, HeldRecordsOfARunAreThoseTheFieldsShow) {
  std::string p = path("HELD.DBF");
  ASSERT_EQ(
      tbl_create(
          p,
          {{"A", 'N', 1}, {"B", 'N', 1}, {"C", 'N', 1}, {"D", 'N', 1}, {"E", 'N', 1}, {"PRICE", 'N', 7, 2}}),
      0);
  ASSERT_GE(tbl_open(p), 0);
  const int counts[] = {fld_ref("A"), fld_ref("B"), fld_ref("C"), fld_ref("D"), fld_ref("E")};
  const int price[] = {fld_ref("PRICE")};
  constexpr int32_t kRecords = 40000;  // 13-byte records: more than one block of 256 KiB
  uint32_t seed = 12345;
  for (int32_t r = 1; r <= kRecords; ++r) {
    tbl_go(0);
    seed = seed * 1103515245u + 12345u;
    const uint32_t pick = (seed >> 8) % 100;
    if (pick < 30) {
      EXPECT_EQ(fld_replace(counts[(seed >> 20) % 5], static_cast<double>((seed >> 4) % 10)), 0);  // "0".."9"
    }
    if (pick == 30) {
      EXPECT_EQ(fld_replace(counts[2], std::string_view("-")), 0);  // neither a digit nor a blank
    }
    if (pick == 31) {
      EXPECT_EQ(fld_replace(counts[4], 0.0), 0);  // "0": nothing held
    }
    if (pick >= 90) {
      EXPECT_GE(fld_replace(price[0], r * 0.5), 0);  // past record 19,999 the price overflows into asterisks
    }
    ASSERT_EQ(tbl_write(0), 0);
  }
  ASSERT_EQ(tbl_delete(7), 0);  // a deletion mark is not a count
  // What reading every record's fields finds.
  auto expected = [&](int32_t first, int32_t count, const int* fields, int nfields, std::vector<int32_t>* at,
                      std::vector<double>* numbers) {
    for (int32_t r = first; r < first + count && r <= kRecords; ++r) {
      tbl_go(r);
      bool held = false;
      for (int j = 0; j < nfields; ++j) {
        const std::string text = fld_str(fields[j]);
        held = held || text.find_first_not_of(" 0") != std::string::npos;
      }
      if (!held) continue;
      at->push_back(r - first);
      for (int j = 0; j < nfields; ++j) numbers->push_back(fld_double(fields[j]));
    }
  };
  const struct {
    int32_t first, count;
  } runs[] = {{1, 40000}, {1, 1}, {5, 17}, {20100, 3000}, {39990, 50}, {40001, 5}};
  for (const auto& run : runs) {
    for (const int* fields : {counts, price}) {
      const int nfields = fields == counts ? 5 : 1;
      std::vector<int32_t> want_at;
      std::vector<double> want_numbers;
      expected(run.first, run.count, fields, nfields, &want_at, &want_numbers);
      std::vector<int32_t> at(static_cast<size_t>(run.count));
      std::vector<double> numbers(static_cast<size_t>(run.count) * static_cast<size_t>(nfields));
      const int32_t found = tbl_read_held(run.first, run.count, fields, nfields, at.data(), numbers.data());
      ASSERT_EQ(found, static_cast<int32_t>(want_at.size()))
          << run.first << "+" << run.count << " of " << nfields;
      at.resize(static_cast<size_t>(found));
      numbers.resize(static_cast<size_t>(found) * static_cast<size_t>(nfields));
      EXPECT_EQ(at, want_at) << run.first << "+" << run.count;
      EXPECT_EQ(numbers, want_numbers) << run.first << "+" << run.count;
    }
  }
  const int unknown[] = {9};
  int32_t at[1];
  double out[1];
  EXPECT_EQ(tbl_read_held(1, 1, unknown, 1, at, out), -1);
}

// Records picked out of a run: the numbers the fields hold. A run far from
// the last reads just its records; runs that follow one another through the
// file are read ahead, once.
TEST_F(BulkTest, PickedRecordsReadTheirNumbersAndFollowingRunsReadAhead) {
  make(30000);  // 14-byte records
  const int fields[] = {fld_ref("COUNT"), fld_ref("PRICE")};
  FileCalls& calls = watch_file_calls();
  const int32_t picked[] = {0, 3, 9};
  double out[6] = {};
  ASSERT_EQ(tbl_read_numbers_at(20000, picked, 3, fields, 2, out), 3);
  EXPECT_EQ(calls.read_bytes, 10u * 14u);
  for (int j = 0; j < 3; ++j) {
    tbl_go(20000 + picked[j]);
    EXPECT_EQ(out[2 * j], fld_double(fields[0])) << picked[j];
    EXPECT_EQ(out[2 * j + 1], fld_double(fields[1])) << picked[j];
  }
  calls.reads = 0;
  const int32_t every_other[] = {0, 2, 4, 6, 8};
  double row[10];
  for (int32_t first = 20010; first < 29990; first += 10) {
    ASSERT_EQ(tbl_read_numbers_at(first, every_other, 5, fields, 2, row), 5) << first;
    tbl_go(first + 8);
    ASSERT_EQ(row[9], fld_double(fields[1])) << first;
  }
  EXPECT_LE(calls.reads, 2) << "140,000 bytes in blocks of 256 KiB";
  reset_file_ops();
  const int32_t past[] = {0, 5};
  EXPECT_EQ(tbl_read_numbers_at(29999, past, 2, fields, 2, row), -1);
  EXPECT_NE(all_messages().find("not all in the table"), std::string::npos);
}

// A scan reads the current record where the read-ahead block holds it; a
// bulk read or store that reuses the block must leave that record's bytes
// as they were, and a write of it must write them.
TEST_F(BulkTest, TheCurrentRecordKeepsItsBytesWhenTheBlockIsReused) {
  make(30000);
  const int count = fld_ref("COUNT"), price = fld_ref("PRICE");
  std::vector<double> out(30000);
  const int fields[] = {price};
  ASSERT_EQ(tbl_read_numbers(1, 30000, fields, 1, out.data()), 30000);  // the block at its largest
  tbl_go(1);
  for (int i = 0; i < 4; ++i) tbl_skip(1);  // record 5, taken from the block
  ASSERT_EQ(tbl_recno(), 5);
  ASSERT_EQ(tbl_read_numbers(20002, 5000, fields, 1, out.data()), 5000);
  EXPECT_EQ(fld_double(count), 5);
  EXPECT_EQ(fld_str(price), "   6.25");
  const int32_t records[] = {4, 5, 6};
  const double prices[] = {1, 2, 3};
  ASSERT_EQ(tbl_store_fields_at(records, 3, fields, 1, prices), 0);
  EXPECT_EQ(fld_str(price), "   6.25") << "the buffer is what was read, as after any store";
  ASSERT_EQ(fld_replace(count, 7.0), 0);
  ASSERT_EQ(tbl_write(5), 0);
  tbl_go(5);
  EXPECT_EQ(fld_double(count), 7);
  EXPECT_EQ(fld_str(price), "   6.25");
  tbl_go(6);
  EXPECT_EQ(fld_str(price), "   3.00");
}

TEST_F(BulkTest, AFailedReadIsReported) {
  make(10);
  const int count[] = {fld_ref("COUNT")};
  double out[10];
  FileOps ops = system_file_ops();
  ops.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  set_file_ops(ops);
  EXPECT_EQ(tbl_read_numbers(1, 10, count, 1, out), -1);
  EXPECT_EQ(tbl_next_held(1, count, 1), -1);
  int32_t at[10];
  EXPECT_EQ(tbl_read_held(1, 10, count, 1, at, out), -1);
  const int32_t picked[] = {1};
  EXPECT_EQ(tbl_read_numbers_at(1, picked, 1, count, 1, out), -1);
  reset_file_ops();
  EXPECT_NE(all_messages().find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace table_test
