// Files whose bytes are not what they claim: refused with a reason, or read as
// far as they are whole. Run under AddressSanitizer, these also show that no
// read or write leaves its buffer.
#include <fcntl.h>

#include "platform/dos/critical_error.h"
#include "table_test_util.h"

namespace {

using table_test::read_bytes;
using table_test::TableTest;
using table_test::write_bytes;

// One field descriptor as Crafted writes it: the name is cut to 11 bytes, and width and decimals
// are stored in one byte each.
struct Field {
  std::string name;
  char type;
  int width;
  int decimals;
};

// A dBASE III file built by hand, so that each case can break one thing.
struct Crafted {
  // Record length from these fields is 1 + 6 + 3 = 10, and each record text is padded or cut to
  // the 9 bytes after the deletion flag.
  std::vector<Field> fields = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 3, 0}};
  std::vector<std::string> records = {"alpha  1", "bravo  2", "charl  3", "delta  4", "echo   5"};
  uint8_t version = 0x03;
  // Written into the header as an unsigned 32-bit value, so 0xFFFFFFFF arrives as 4294967295.
  int64_t count = -1;   // header count; -1: the number of records
  // Computed as 32 + 32 per field + 1 for the terminator, plus 1 with extra_byte: 97 for the two
  // default fields, 98 with the extra byte.
  int header_len = -1;  // -1: computed
  // Only the header's value changes; the records themselves are always written at the width the
  // fields give.
  int rec_len = -1;     // -1: computed
  uint8_t terminator = 0x0D;
  bool extra_byte = false;  // a 0x00 after the terminator, counted in the header length
  bool end_marker = true;
  std::string tail;  // bytes after everything else

  // Descriptors and records are written in full whatever header_len, rec_len and count claim, so
  // each override makes the header disagree with the bytes that follow it.
  std::vector<uint8_t> bytes() const {
    int computed_rec = 1;
    for (const auto& f : fields) computed_rec += f.width;
    int hl =
        header_len >= 0 ? header_len : 32 + 32 * static_cast<int>(fields.size()) + 1 + (extra_byte ? 1 : 0);
    int rl = rec_len >= 0 ? rec_len : computed_rec;
    uint32_t n = count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(records.size());
    std::vector<uint8_t> b(32, 0);
    b[0] = version;
    b[1] = 126;
    b[2] = 1;
    b[3] = 2;
    // Record count, little-endian over bytes 4 to 7.
    for (size_t i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(n >> (8 * i));
    // Header and record lengths are 16-bit little-endian; only the low 16 bits of each value are
    // kept.
    b[8] = static_cast<uint8_t>(hl);
    b[9] = static_cast<uint8_t>(hl >> 8);
    b[10] = static_cast<uint8_t>(rl);
    b[11] = static_cast<uint8_t>(rl >> 8);
    for (const auto& f : fields) {
      std::vector<uint8_t> d(32, 0);
      // Bytes past the name stay 0x00, so a name shorter than 11 bytes ends in a NUL; an empty
      // name leaves all 11 bytes zero.
      for (size_t i = 0; i < f.name.size() && i < 11; ++i) d[i] = static_cast<uint8_t>(f.name[i]);
      d[11] = static_cast<uint8_t>(f.type);
      d[16] = static_cast<uint8_t>(f.width);
      d[17] = static_cast<uint8_t>(f.decimals);
      b.insert(b.end(), d.begin(), d.end());
    }
    b.push_back(terminator);
    if (extra_byte) b.push_back(0);
    for (const auto& r : records) {
      // Blank deletion flag: every crafted record is live.
      b.push_back(' ');
      std::string body = r;
      // Padded to the width computed from the fields, not to rec_len.
      body.resize(static_cast<size_t>(computed_rec - 1), ' ');
      b.insert(b.end(), body.begin(), body.end());
    }
    if (end_marker) b.push_back(0x1A);
    // Anything in the tail lies after the end marker, where no record is expected.
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  }
};

struct BadCase {
  const char* what;
  std::function<void(Crafted&)> change;
  std::function<void(std::vector<uint8_t>&)> edit;  // after building, for cuts
  // Otherwise, the record count tbl_reccount must report after the open.
  int32_t count;                                    // -1: refused
  // The one message must also contain the file name.
  const char* message;                              // part of the one message expected; nullptr: none
  const char* last_name;                            // NAME of the last record read
};

using BadFiles = TableTest;

TEST_F(BadFiles, RefusedOrReadAsFarAsWhole) {
  auto none = [](std::vector<uint8_t>&) {};
  auto same = [](Crafted&) {};
  const BadCase cases[] = {
      {"well formed", same, none, 5, nullptr, "echo  "},
      {"empty file", same, [](std::vector<uint8_t>& b) { b.clear(); }, -1, "too short", nullptr},
      {"cut inside the header", same, [](std::vector<uint8_t>& b) { b.resize(20); }, -1, "too short",
       nullptr},
      {"cut inside the descriptors", same, [](std::vector<uint8_t>& b) { b.resize(50); }, -1,
       "beyond the end", nullptr},
      {"dBASE II version byte", [](Crafted& c) { c.version = 0x02; }, none, -1, "version byte 0x02", nullptr},
      {"header length beyond the file", [](Crafted& c) { c.header_len = 9000; }, none, -1, "beyond the end",
       nullptr},
      {"header length too small", [](Crafted& c) { c.header_len = 40; }, none, -1, "no room", nullptr},
      // Records would be read from the wrong place: every header length but
      // the descriptors' own (and one 0x00 more) is refused.
      {"header length past the descriptors, inside the file", [](Crafted& c) { c.header_len = 105; }, none,
       -1, "header length 105 disagrees with its 2 fields (97 bytes expected)", nullptr},
      {"header length 65535 in a large file",
       [](Crafted& c) {
         // The tail keeps a header length of 65535 inside the file, so only its disagreement with
         // the descriptors can refuse it.
         c.header_len = 65535;
         c.tail = std::string(70000, ' ');
       },
       none, -1, "header length 65535 disagrees", nullptr},
      {"header length short of the terminator", [](Crafted& c) { c.header_len = 96; }, none, -1, "0x0D",
       nullptr},
      {"extra byte after the terminator that is not 0x00", [](Crafted& c) { c.extra_byte = true; },
       [](std::vector<uint8_t>& b) { b[97] = ' '; }, -1, "header length 98 disagrees", nullptr},
      {"two extra bytes after the terminator",
       [](Crafted& c) {
         // Terminator at 96, the extra 0x00 at 97 and the inserted one at 98, with records from
         // 99: one padding byte is accepted, two are not.
         c.extra_byte = true;
         c.header_len = 99;
       },
       [](std::vector<uint8_t>& b) { b.insert(b.begin() + 97, 0x00); }, -1, "header length 99 disagrees",
       nullptr},
      {"record length too long", [](Crafted& c) { c.rec_len = 12; }, none, -1, "disagrees", nullptr},
      {"record length too short", [](Crafted& c) { c.rec_len = 5; }, none, -1, "disagrees", nullptr},
      {"record length zero", [](Crafted& c) { c.rec_len = 0; }, none, -1, "disagrees", nullptr},
      {"no fields",
       [](Crafted& c) {
         // With no descriptors the terminator sits at 32; the header length and tail make the file
         // long enough that only the missing fields are left to refuse it.
         c.fields.clear();
         c.header_len = 65;
         c.tail = std::string(40, ' ');
       },
       none, -1, "no fields", nullptr},
      {"no terminator", [](Crafted& c) { c.terminator = ' '; }, none, -1, "0x0D", nullptr},
      {"field of width 0",
       [](Crafted& c) {
         // The zero-width descriptor is counted in the computed header length, so only its width
         // is wrong.
         c.fields.push_back({"ZERO", 'C', 0, 0});
       },
       none, -1, "width 0", nullptr},
      {"field without a name", [](Crafted& c) { c.fields[1].name = ""; }, none, -1, "no name", nullptr},
      {"too many fields",
       [](Crafted& c) {
         // 256 one-byte fields give 257-byte records, so the single record "x" is padded to 256
         // bytes.
         c.fields.assign(256, Field{"F", 'C', 1, 0});
         c.records = {"x"};
       },
       none, -1, "more than 255", nullptr},
      {"count too high", [](Crafted& c) { c.count = 7; }, none, 5, "counts 7", "echo  "},
      {"count far too high", [](Crafted& c) { c.count = 0xFFFFFFFF; }, none, 5, "counts 4294967295",
       "echo  "},
      {"count too low, records after it", [](Crafted& c) { c.count = 3; }, none, 5, "counts 3", "echo  "},
      {"count too low, only the end marker after it",
       [](Crafted& c) {
         // Count is right; the 8 bytes after the marker are fewer than one 10-byte record and
         // raise no message.
         c.count = 5;
         c.tail = std::string(8, 'x');
       },
       none, 5, nullptr, "echo  "},
      {"partial last record", same, [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }, 4, "counts 5",
       "delta "},
      {"no end marker", [](Crafted& c) { c.end_marker = false; }, none, 5, nullptr, "echo  "},
      {"extra byte after the terminator", [](Crafted& c) { c.extra_byte = true; }, none, 5, nullptr,
       "echo  "},
      {"lower-case field names",
       [](Crafted& c) {
         c.fields[0].name = "name";
         c.fields[1].name = "qty";
       },
       none, 5, nullptr, "echo  "},
      {"no records at all",
       [](Crafted& c) {
         // The file ends right after the header's terminator.
         c.records.clear();
         c.end_marker = false;
       },
       none, 0, nullptr, nullptr},
      {"wide character field",
       [](Crafted& c) {
         // Width 300 spread over the width byte (44) and the decimals byte (1).
         c.fields = {{"NAME", 'C', 300 & 0xFF, 300 >> 8}};
         c.rec_len = 301;
         c.records = {"long"};
       },
       [](std::vector<uint8_t>& b) { b.insert(b.end() - 1, 300 - 6 - 3, ' '); }, 1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Crafted crafted;
    c.change(crafted);
    // The edit runs on the finished bytes, so cuts and byte changes see the final layout.
    auto bytes = crafted.bytes();
    c.edit(bytes);
    std::string p = path("CRAFTED.DBF");
    write_bytes(p, bytes);
    // Cleared before each open, so the check below counts only this open's messages.
    messages_.clear();
    int ref = tbl_open(p);
    if (c.count < 0) {
      EXPECT_LT(ref, 0);
      // A refused open leaves no table selected.
      EXPECT_EQ(tbl_selected(), -1);
    } else {
      ASSERT_GE(ref, 0) << all_messages();
      EXPECT_EQ(tbl_reccount(), c.count);
    }
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u) << all_messages();
      EXPECT_NE(messages_[0].find("CRAFTED.DBF"), std::string::npos) << messages_[0];
      EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << all_messages();
    }
    if (ref < 0) continue;
    // Walk both ways over every field, then write: nothing may step outside a buffer.
    int32_t n = 0;
    // Each field is read as a number and as text in every record, so a bad length would send a
    // read outside its buffer.
    for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1), ++n)
      for (int f = 0; f < fld_count(); ++f) (void)fld_double(f), (void)fld_str(f);
    EXPECT_EQ(n, c.count);
    if (c.last_name) {
      tbl_bottom();
      EXPECT_EQ(fld_str(fld_ref("NAME")), c.last_name);
    }
    for (int rc = tbl_bottom(); rc == kTblOk; rc = tbl_skip(-1)) (void)fld_str(0);
    // Record 0 is the blank record to be appended by tbl_write(0).
    tbl_go(0);
    EXPECT_EQ(fld_replace(0, "added"), 0);
    ASSERT_EQ(tbl_write(0), 0) << all_messages();
    tbl_close();
    // After the append the file is consistent again: count, size and marker agree.
    auto after = read_bytes(p);
    messages_.clear();
    ASSERT_GE(tbl_open(p), 0);
    // Reopening must raise no message, even where the crafted file's count disagreed.
    EXPECT_EQ(tbl_reccount(), c.count + 1);
    EXPECT_TRUE(messages_.empty()) << all_messages();
    EXPECT_EQ(after.back(), 0x1A);
    tbl_bottom();
    EXPECT_EQ(fld_str(0).substr(0, 5), "added");
    tbl_close();
  }
}

// One errno that the read-write open fails with.
struct ReadOnlyCase {
  int err;
  bool critical;  // what the refused read-write open would have recorded
};

// A table that may not be written (a write-protected diskette, a file without
// write permission) is still read; writes then fail with a message, and the
// refused first attempt leaves no error behind.
TEST_F(BadFiles, TablesThatMayNotBeWrittenAreReadOnly) {
  std::string p = make_cards("RO.DBF", 2);
  auto before = read_bytes(p);
  // Static, so that the captureless lambda below can read it and still convert to the function
  // pointer FileOps expects.
  static int fail_with = 0;
  for (ReadOnlyCase c :
       {ReadOnlyCase{EACCES, false}, ReadOnlyCase{EROFS, true}, ReadOnlyCase{EPERM, false}}) {
    SCOPED_TRACE(c.err);
    fail_with = c.err;
    FileOps ops = system_file_ops();
    // Every open asking for write access fails with the case's errno; read-only opens reach the
    // system.
    ops.open = [](const char* path, int flags, mode_t mode) {
      if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = fail_with;
        return -1;
      }
      return ::open(path, flags, mode);
    };
    set_file_ops(ops);
    // Reset before the open, so the checks after it see only what this open leaves behind.
    critical_error = CriticalErrorState{};
    retry_flag = 0;
    messages_.clear();
    // Succeeds on the read-only open that follows the refused read-write one.
    ASSERT_GE(tbl_open(p), 0);
    EXPECT_FALSE(critical_error.pending);
    EXPECT_EQ(retry_flag, 0);
    EXPECT_EQ(tbl_reccount(), 2);
    EXPECT_EQ(tbl_go(2), kTblOk);
    EXPECT_TRUE(messages_.empty());
    // Each of these five writing calls fails and leaves exactly one message.
    EXPECT_NE(tbl_write(2), 0);
    EXPECT_NE(tbl_write(0), 0);
    EXPECT_NE(tbl_delete(1), 0);
    EXPECT_NE(tbl_pack(), 0);
    EXPECT_NE(tbl_remove_range(1, 1), 0);
    EXPECT_EQ(messages_.size(), 5u);
    EXPECT_NE(all_messages().find("RO.DBF"), std::string::npos);
    tbl_close();
    reset_file_ops();
  }
  // None of the three cases changed a byte of the file.
  EXPECT_EQ(read_bytes(p), before);
}

}  // namespace
