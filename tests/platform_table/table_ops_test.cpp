// The table operations on tables this library writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>

#include "table_test_util.h"

namespace {

using table_test::FileCalls;
using table_test::read_bytes;
using table_test::TableTest;
using table_test::watch_file_calls;

// When the text is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the result is
// empty.
std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

using TableOps = TableTest;

// Any number outside 1..reccount, including 0 and negatives, answers kTblBof with a blank buffer:
// text fields blank, numbers reading 0, not deleted. Writing that buffer with 0 appends it as
// record 4, which becomes current.
TEST_F(TableOps, GoPastTheEndGivesABlankBufferThatWriteZeroAppends) {
  std::string p = make_cards("CARDS.DBF", 3);
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_EQ(tbl_reccount(), 3);
  EXPECT_EQ(tbl_go(2), kTblOk);
  EXPECT_EQ(trimmed(fld_str(fld_ref("name"))), "card 2");
  for (int32_t n : {0, 4, 1000, -1}) {
    EXPECT_EQ(tbl_go(n), kTblBof) << n;
    EXPECT_EQ(fld_str(fld_ref("NAME")), std::string(12, ' ')) << n;
    EXPECT_EQ(fld_double(fld_ref("PRICE")), 0.0) << n;
    EXPECT_EQ(tbl_is_deleted(), 0);
  }
  EXPECT_EQ(fld_replace(fld_ref("NAME"), "appended"), 0);
  ASSERT_EQ(tbl_write(0), 0);
  EXPECT_EQ(tbl_reccount(), 4);
  EXPECT_EQ(tbl_recno(), 4);
  ASSERT_EQ(tbl_go(4), kTblOk);
  EXPECT_EQ(trimmed(fld_str(fld_ref("NAME"))), "appended");
  EXPECT_EQ(fld_str(fld_ref("YEAR")), "    ");  // never assigned: blank, not zero
}

// Stepping past the last record gives kTblEof and a blank buffer, and skipping again stays there.
// One step back from there lands on the last record. Stepping before the first answers kTblBof but
// stays on record 1. After go(0), skip(-1) lands on record 5. The extreme counts, INT32_MIN and
// INT32_MAX, stop at the ends.
TEST_F(TableOps, SkipWalksBothWaysAndStopsAtTheEnds) {
  std::string p = make_cards("CARDS.DBF", 5);
  ASSERT_GE(tbl_open(p), 0);
  ASSERT_EQ(tbl_top(), kTblOk);
  std::vector<int32_t> seen;
  int rc = kTblOk;
  while (rc == kTblOk) {
    seen.push_back(tbl_recno());
    rc = tbl_skip(1);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rc, kTblEof);
  EXPECT_EQ(fld_str(fld_ref("NAME")), std::string(12, ' '));
  EXPECT_EQ(tbl_skip(1), kTblEof);  // staying past the end
  EXPECT_EQ(tbl_skip(-1), kTblOk);
  EXPECT_EQ(tbl_recno(), 5);
  EXPECT_EQ(tbl_skip(-3), kTblOk);
  EXPECT_EQ(tbl_recno(), 2);
  EXPECT_EQ(tbl_skip(-5), kTblBof);  // before the first: stays on it
  EXPECT_EQ(tbl_recno(), 1);
  EXPECT_EQ(trimmed(fld_str(fld_ref("NAME"))), "card 1");
  EXPECT_EQ(tbl_skip(10), kTblEof);
  EXPECT_EQ(tbl_bottom(), kTblOk);
  EXPECT_EQ(tbl_recno(), 5);
  EXPECT_EQ(tbl_go(0), kTblBof);
  EXPECT_EQ(tbl_skip(-1), kTblOk);
  EXPECT_EQ(tbl_recno(), 5);
  EXPECT_EQ(tbl_skip(INT32_MIN), kTblBof);
  EXPECT_EQ(tbl_recno(), 1);
  EXPECT_EQ(tbl_skip(INT32_MAX), kTblEof);
}

// With no records, both ends and both directions answer kTblEof, never kTblBof, and the buffer is
// blank.
TEST_F(TableOps, EmptyTableHasNoTopOrBottom) {
  std::string p = make_cards("EMPTY.DBF", 0);
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_EQ(tbl_reccount(), 0);
  EXPECT_EQ(tbl_top(), kTblEof);
  EXPECT_EQ(tbl_bottom(), kTblEof);
  EXPECT_EQ(tbl_skip(1), kTblEof);
  EXPECT_EQ(tbl_skip(-1), kTblEof);
  EXPECT_EQ(fld_str(fld_ref("NAME")), std::string(12, ' '));
}

TEST_F(TableOps, RewriteIsOneWriteOfTheWholeRecordInPlace) {
  std::string p = make_cards("CARDS.DBF", 3);
  auto before = read_bytes(p);
  ASSERT_GE(tbl_open(p), 0);
  ASSERT_EQ(tbl_go(2), kTblOk);
  EXPECT_EQ(fld_replace(fld_ref("PRICE"), 12.5), 0);

  // The write log is taken by reference before the write, so it holds exactly the calls tbl_write
  // makes.
  const auto& writes = watch_file_calls().writes;
  ASSERT_EQ(tbl_write(2), 0);
  reset_file_ops();
  ASSERT_EQ(writes.size(), 1u);
  // The data starts at 32 + 3*32 + 1 = 129. Each record is 24 bytes (flag 1, NAME 12, YEAR 4,
  // PRICE 7), so record 2 starts at 153.
  const off_t rec2 = 32 + 3 * 32 + 1 + 24;  // header, then record 1 of 24 bytes
  EXPECT_EQ(writes[0], (std::pair<size_t, off_t>{24, rec2}));

  auto after = read_bytes(p);
  ASSERT_EQ(after.size(), before.size());
  // PRICE is the last 7 bytes of the record, at offsets 17 to 23.
  std::string price(after.begin() + rec2 + 1 + 12 + 4, after.begin() + rec2 + 24);
  EXPECT_EQ(price, "  12.50");
  after.erase(after.begin() + rec2, after.begin() + rec2 + 24);
  before.erase(before.begin() + rec2, before.begin() + rec2 + 24);
  EXPECT_EQ(after, before);  // nothing else moved, the header included
}

// A walk reads the file in large blocks, once, even where it rewrites
// records as it goes; what it rewrote reads back as written, and after a
// failed write the file itself is read again.
TEST_F(TableOps, AWalkReadsInBlocksAndSeesWhatItRewrote) {
  // 10000 records of 24 bytes make 240,000 bytes. Every 1000th record is rewritten to 7.0 and then
  // gone to again, and it must read back 7.0.
  std::string p = make_cards("CARDS.DBF", 10000);  // 24-byte records: 240,000 bytes
  ASSERT_GE(tbl_open(p), 0);
  const FileCalls& calls = watch_file_calls();
  const int price = fld_ref("PRICE");
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    if (tbl_recno() % 1000 != 0) continue;
    EXPECT_EQ(fld_replace(price, 7.0), 0);
    ASSERT_EQ(tbl_write(tbl_recno()), 0);
    ASSERT_EQ(tbl_go(tbl_recno()), kTblOk);
    EXPECT_EQ(fld_double(price), 7.0) << tbl_recno();
  }
  // 240,000 bytes in 64 KiB blocks take four reads.
  EXPECT_LE(calls.reads, 4) << "a 240,000-byte table in blocks of 64 KiB, the first read on opening";
  // The samples are r = 1, 334, 667, 1000, and so on; only r = 1000 falls on a rewritten record,
  // so both expected values are checked. Untouched records hold r * 0.25.
  for (int r = 1; r <= 10000; r += 333) {
    ASSERT_EQ(tbl_go(r), kTblOk);
    EXPECT_EQ(fld_double(price), r % 1000 == 0 ? 7.0 : r * 0.25) << r;
  }
  ASSERT_EQ(tbl_go(2000), kTblOk);
  EXPECT_EQ(fld_replace(price, 9.0), 0);
  // Only pwrite is replaced; every other file call stays the real one. The replacement fails with
  // EIO.
  FileOps failing = system_file_ops();
  failing.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  set_file_ops(failing);
  EXPECT_NE(tbl_write(2000), 0);
  reset_file_ops();
  // After the failed write, going to 2000 must read the file again and show 7.0, not the 9.0 that
  // never reached the disk.
  ASSERT_EQ(tbl_go(2000), kTblOk);
  EXPECT_EQ(fld_double(price), 7.0);  // the file's, not the failed write's
}

TEST_F(TableOps, AppendWritesRecordAndMarkerBeforeTheCount) {
  std::string p = make_cards("CARDS.DBF", 2);
  ASSERT_GE(tbl_open(p), 0);
  tbl_go(0);
  EXPECT_EQ(fld_replace(fld_ref("NAME"), "third"), 0);

  const auto& writes = watch_file_calls().writes;
  ASSERT_EQ(tbl_write(0), 0);
  reset_file_ops();
  // The data starts at 129, so the new third record starts at 129 + 2*24 = 177.
  const off_t data = 32 + 3 * 32 + 1;
  ASSERT_EQ(writes.size(), 2u);
  // The 24-byte record and a fresh 0x1A end marker are written in one call, over the old marker,
  // before the header is touched.
  EXPECT_EQ(writes[0], (std::pair<size_t, off_t>{25, data + 2 * 24}));  // record and 0x1A
  EXPECT_EQ(writes[1].second, 1);                                       // then date and count
  auto bytes = read_bytes(p);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(data + 3 * 24 + 1));
  EXPECT_EQ(bytes.back(), 0x1A);
  // The file grows to 129 + 72 + 1 = 202 bytes, and the low byte of the count becomes 3.
  EXPECT_EQ(bytes[4], 3);
}

TEST_F(TableOps, DeleteAndRecallMarkRecordsThatAreStillVisited) {
  std::string p = make_cards("CARDS.DBF", 3);
  ASSERT_GE(tbl_open(p), 0);
  ASSERT_EQ(tbl_delete(2), 0);
  // The '*' is in the file straight after the call, at record 2's flag byte (offset 153), without
  // closing the table.
  EXPECT_EQ(read_bytes(p)[32 + 3 * 32 + 1 + 24], '*');
  int deleted = 0, visited = 0;
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) {
    ++visited;
    deleted += tbl_is_deleted();
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(deleted, 1);
  tbl_go(2);
  EXPECT_EQ(tbl_is_deleted(), 1);
  ASSERT_EQ(tbl_recall(2), 0);
  EXPECT_EQ(tbl_is_deleted(), 0);  // the current record's buffer follows
  tbl_go(2);
  EXPECT_EQ(tbl_is_deleted(), 0);
  // Record 4 is past the 3 records and record 0 is out of range, so deleting either fails.
  EXPECT_NE(tbl_delete(4), 0);
  EXPECT_NE(tbl_delete(0), 0);
}

TEST_F(TableOps, PackDropsMarkedRecordsAndRenumbers) {
  std::string p = make_cards("CARDS.DBF", 6);
  ASSERT_GE(tbl_open(p), 0);
  // Marking cards 1, 3 and 4 of 6 leaves cards 2, 5 and 6, renumbered 1 to 3.
  for (int32_t r : {1, 3, 4}) ASSERT_EQ(tbl_delete(r), 0);
  ASSERT_EQ(tbl_pack(), 0);
  EXPECT_EQ(tbl_reccount(), 3);
  std::vector<std::string> names;
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) names.push_back(trimmed(fld_str(0)));
  EXPECT_EQ(names, (std::vector<std::string>{"card 2", "card 5", "card 6"}));
  auto bytes = read_bytes(p);
  // 129 header bytes + 3*24 + 1 end marker = 202 bytes.
  EXPECT_EQ(bytes.size(), static_cast<size_t>(32 + 3 * 32 + 1 + 3 * 24 + 1));
  EXPECT_EQ(bytes[4], 3);
  // No temporary ".$$$" file remains after the pack.
  EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
  // The table goes on working on the new file.
  tbl_go(0);
  EXPECT_EQ(fld_replace(0, "card 7"), 0);
  // The append after the pack goes to the packed file, so reopening finds 4 records with card 7
  // last.
  ASSERT_EQ(tbl_write(0), 0);
  tbl_close();
  ASSERT_GE(tbl_open(p), 0);
  EXPECT_EQ(tbl_reccount(), 4);
  tbl_go(4);
  EXPECT_EQ(trimmed(fld_str(0)), "card 7");
}

// A nonzero result means the call must be refused. Cards are identified by YEAR - 1900.
struct RangeCase {
  int32_t first, last;
  int result;
  std::vector<int> left;  // numbers of the cards that remain
};

TEST_F(TableOps, RemoveRangeMovesLaterRecordsDown) {
  // A last number past the end is cut to the end, so 4..99 removes 4 and 5. A range starting past
  // the end removes nothing and succeeds. A first number of 0, or first > last, is refused and
  // changes nothing.
  const RangeCase cases[] = {
      {2, 3, 0, {1, 4, 5}},       {4, 99, 0, {1, 2, 3}},      {1, 5, 0, {}},
      {5, 5, 0, {1, 2, 3, 4}},    {6, 9, 0, {1, 2, 3, 4, 5}}, {0, 2, 1, {1, 2, 3, 4, 5}},
      {3, 2, 1, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    // Each case rebuilds the five-card table, so every case starts from the same records.
    std::string p = make_cards("RANGE.DBF", 5);
    ASSERT_GE(tbl_open(p), 0);
    EXPECT_EQ(tbl_remove_range(c.first, c.last) != 0, c.result != 0) << c.first << ".." << c.last;
    std::vector<int> left;
    for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1))
      left.push_back(static_cast<int>(fld_double(1)) - 1900);
    EXPECT_EQ(left, c.left) << c.first << ".." << c.last;
    EXPECT_EQ(tbl_reccount(), static_cast<int32_t>(c.left.size()));
    tbl_close();
  }
}

TEST_F(TableOps, FieldsByNameAnyCase) {
  std::string p = make_cards("CARDS.DBF", 1);
  ASSERT_GE(tbl_open(p), 0);
  // Field numbers count from 0 in declaration order, and names match in any case. Unknown or empty
  // names give a negative number.
  EXPECT_EQ(fld_ref("NAME"), 0);
  EXPECT_EQ(fld_ref("price"), 2);
  EXPECT_EQ(fld_ref("Year"), 1);
  EXPECT_LT(fld_ref("NAMES"), 0);
  EXPECT_LT(fld_ref(""), 0);
  EXPECT_EQ(fld_count(), 3);
  EXPECT_EQ(fld_type(2), 'N');
  EXPECT_EQ(fld_width(2), 7);
  EXPECT_EQ(fld_decimals(2), 2);
  // A field number out of range reads as empty text, and replacing it is refused.
  EXPECT_EQ(fld_str(99), "");
  EXPECT_LT(fld_replace(99, "x"), 0);
}

TEST_F(TableOps, ReplaceFitsTextsAndNumbersToTheField) {
  std::string p = make_cards("CARDS.DBF", 1);
  ASSERT_GE(tbl_open(p), 0);
  tbl_go(1);
  // Text is cut to the field's width of 12, or padded with blanks when shorter.
  EXPECT_EQ(fld_replace(0, "a name much longer than twelve"), 0);
  EXPECT_EQ(fld_str(0), "a name much ");
  EXPECT_EQ(fld_replace(0, "short"), 0);
  EXPECT_EQ(fld_str(0), "short       ");
  // Numbers are rounded to the field's 2 decimals at width 7, so 8.995 becomes "   9.00".
  EXPECT_EQ(fld_replace(2, 8.995), 0);
  EXPECT_EQ(fld_str(2), "   9.00");
  EXPECT_DOUBLE_EQ(fld_double(2), 9.0);
  // 123456.00 needs 9 characters but the field has 7, so it is stored as seven '*', reads as 0,
  // and the call returns 1.
  EXPECT_EQ(fld_replace(2, 123456.0), 1);  // overflow is stored as dBASE does, and told
  EXPECT_EQ(fld_str(2), "*******");
  EXPECT_EQ(fld_double(2), 0.0);
  // Number text is trimmed and right-aligned; empty text leaves the field blank.
  EXPECT_EQ(fld_replace(1, " 1987 "), 0);
  EXPECT_EQ(fld_str(1), "1987");
  EXPECT_EQ(fld_replace(1, ""), 0);
  EXPECT_EQ(fld_str(1), "    ");
  ASSERT_EQ(tbl_write(1), 0);
  tbl_go(1);
  EXPECT_EQ(fld_str(0), "short       ");
}

TEST_F(TableOps, LongTextFieldsReadAtMost256Characters) {
  std::string p = path("WIDE.DBF");
  ASSERT_EQ(tbl_create(p, {{"A", 'C', 254}, {"B", 'C', 254}}), 0);
  ASSERT_GE(tbl_open(p), 0);
  tbl_go(0);
  // 300 characters are cut to the width of 254, and field A stays blank, so the text does not
  // spill into the next field.
  EXPECT_EQ(fld_replace(1, std::string(300, 'x')), 0);
  EXPECT_EQ(fld_str(1), std::string(254, 'x'));
  EXPECT_EQ(fld_str(0), std::string(254, ' '));
}

TEST_F(TableOps, ClosingSelectsTheLatestOpenedTableStillOpen) {
  std::string a = make_cards("A.DBF", 1), b = make_cards("B.DBF", 2), c = make_cards("C.DBF", 3);
  int ra = tbl_open(a), rb = tbl_open(b), rc = tbl_open(c);
  ASSERT_GE(ra, 0);
  ASSERT_GE(rb, 0);
  ASSERT_GE(rc, 0);
  EXPECT_EQ(tbl_selected(), rc);
  // tbl_select answers with the selection it replaces.
  EXPECT_EQ(tbl_select(rb), rc);
  EXPECT_EQ(tbl_reccount(), 2);
  tbl_close();  // B: the latest opened still open is C
  EXPECT_EQ(tbl_selected(), rc);
  EXPECT_EQ(tbl_reccount(), 3);
  tbl_close();
  EXPECT_EQ(tbl_selected(), ra);
  EXPECT_EQ(tbl_name(), a);
  tbl_close();
  // Once every table is closed, the selection is -1, and the calls below fail or answer empty.
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(tbl_name(), "");
  EXPECT_NE(tbl_write(0), 0);  // nothing selected: nothing written, no crash
  EXPECT_EQ(tbl_top(), kTblEof);
  EXPECT_LT(fld_ref("NAME"), 0);
}

TEST_F(TableOps, OpensALowerCaseFileByItsDosName) {
  // The file is created with a lower-case name and found through its upper-case name.
  make_cards("cards.dbf", 2);
  ASSERT_GE(tbl_open(path("CARDS.DBF")), 0);
  EXPECT_EQ(tbl_reccount(), 2);
}

TEST_F(TableOps, MissingFileIsRefusedWithItsNameAndReason) {
  EXPECT_LT(tbl_open(path("NOSUCH.DBF")), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("NOSUCH.DBF"), std::string::npos);
  // The message names both the file and the system's reason, and a failed open selects nothing.
  EXPECT_NE(messages_[0].find("No such file"), std::string::npos);
  EXPECT_EQ(tbl_selected(), -1);
}

struct BadSpecCase {
  std::vector<FieldSpec> fields;
};

TEST_F(TableOps, CreateRefusesFieldsDbaseCannotHold) {
  // The specs refused are: no fields; an empty name, an 11-character name, one starting with a
  // digit, or one with a blank; a character width of 0 or 255; a numeric width of 20; 4 decimals
  // in a width of 5; a date not 8 wide; a logical not 1 wide; type M; 129 fields; and 16 fields of
  // 254.
  const BadSpecCase cases[] = {
      {{}},
      {{{"", 'C', 5}}},
      {{{"ELEVENCHARS", 'C', 5}}},
      {{{"1ST", 'C', 5}}},
      {{{"A B", 'C', 5}}},
      {{{"A", 'C', 0}}},
      {{{"A", 'C', 255}}},
      {{{"A", 'N', 20}}},
      {{{"A", 'N', 5, 4}}},
      {{{"A", 'D', 6}}},
      {{{"A", 'L', 2}}},
      {{{"A", 'M', 10}}},
      {std::vector<FieldSpec>(129, FieldSpec{"F", 'C', 1})},
      {std::vector<FieldSpec>(16, FieldSpec{"F", 'C', 254})},  // records over 4000 bytes
  };
  // Each refusal must leave exactly one message and no file behind; messages are cleared for each
  // case.
  for (size_t i = 0; i < std::size(cases); ++i) {
    messages_.clear();
    EXPECT_LT(tbl_create(path("BAD.DBF"), cases[i].fields), 0) << i;
    EXPECT_EQ(messages_.size(), 1u) << i;
    EXPECT_FALSE(std::filesystem::exists(path("BAD.DBF"))) << i;
  }
}

}  // namespace
