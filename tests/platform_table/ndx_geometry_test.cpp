// Bulk-built indexes of every shape: header fields, our own walk in both
// directions, the structural check, and the independent Perl reader all have
// to agree with the sorted expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ndx_test_util.h"
#include "platform/table/key_expr.h"

namespace {

using ndx_test::Entry;
using ndx_test::MemTable;

// The key patterns are independent random keys, a single key on every record, or one key on most
// records that runs across page boundaries.
enum class Keys { Random, AllSame, RunAcrossPages };

struct GeometryCase {
  char type;  // of the one indexed field
  int width;  // K for C fields
  int count;  // records
  bool unique;
  Keys keys;
};

// The key length is the field width for character fields and 8 bytes, one double, for numeric and
// date fields.
int expected_k(const GeometryCase& c) { return c.type == 'C' ? c.width : 8; }
// The entry size is the key plus 8 bytes, rounded up to a multiple of 4: K=10 gives 20, K=8 gives
// 16 and K=100 gives 108.
int expected_e(int k) { return (k + 8 + 3) / 4 * 4; }
// Entries per page are counted over the 508 bytes of a 512-byte page that follow its 4-byte count:
// K=10 gives 25, K=8 gives 31 and K=100 gives 4.
int expected_m(int k) { return 508 / expected_e(k); }

// Builds a trace label such as "C10 x 80 same".
std::string describe(const GeometryCase& c) {
  return std::string(1, c.type) + std::to_string(c.width) + " x " + std::to_string(c.count) +
         (c.unique ? " unique" : "") +
         (c.keys == Keys::AllSame          ? " same"
          : c.keys == Keys::RunAcrossPages ? " run"
                                           : "");
}

// Field text of record i and the key text index_dump prints for it.
std::pair<std::string, std::string> make_value(const GeometryCase& c, int i, std::mt19937& rng) {
  if (c.type == 'N') {
    // The values are multiples of 0.5 from -25 to 25, which print exactly in two decimals.
    double v = static_cast<int>(rng() % 101) * 0.5 - 25;
    if (c.keys == Keys::AllSame) v = 7.5;
    std::string text = dbase_str(v, c.width, 2);
    return {text, ndx_test::perl_number(v)};
  }
  if (c.type == 'D') {
    // Days run only from 1 to 28, so every month gives a real date.
    int day = static_cast<int>(rng() % 28) + 1, month = static_cast<int>(rng() % 12) + 1;
    int year = 1990 + static_cast<int>(rng() % 3);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    // Julian day number of the date, as dBASE keys it.
    long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    // Traced for 1997-09-09: a=0, y=6797, m=6, so 9 + 184 + 2480905 + 1699 - 67 + 16 - 32045 =
    // 2450701. This is the key that key_expr_test expects for that date.
    long jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return {text, std::to_string(jdn)};
  }
  std::string v;
  if (c.keys == Keys::AllSame) {
    v = "SAME";
  } else if (c.keys == Keys::RunAcrossPages && i % 7 != 0) {
    // Every seventh record gets a random key instead, so some keys sort before the run and some
    // after it.
    v = "M";  // most records share one key, a few sort before and after it
  } else {
    // The blank and the lower-case z sort apart from the capitals, and a length of 0 gives an
    // all-blank key.
    static const char alphabet[] = "ABC z";
    size_t len = rng() % static_cast<size_t>(std::min(c.width, 6) + 1);
    for (size_t j = 0; j < len; ++j) v += alphabet[rng() % 5];
  }
  // Padding to the width makes the field text and the printed key the same string.
  v.resize(static_cast<size_t>(c.width), ' ');
  return {v, v};
}

class NdxGeometry : public ndx_test::ScratchDir {};

TEST_F(NdxGeometry, BulkBuiltIndexesMatchTheSortedExpectationAndThePerlReader) {
  if (!ndx_test::have_index_dump()) GTEST_SKIP() << "index_dump (libdbd-xbase-perl) is not installed";
  std::vector<GeometryCase> cases;
  for (int k : {1, 4, 10, 14, 78, 100}) {
    int m = expected_m(k);
    // The counts are chosen at page edges: empty, one entry, one full leaf, one entry past a full
    // leaf, and one entry past what two levels hold (m leaves' worth under m+1 children).
    for (int count : {0, 1, m, m + 1, m * (m + 1) + 1}) cases.push_back({'C', k, count, false, Keys::Random});
    // The four-level case stays under 5000 records only for K=78 (181 records) and K=100 (101
    // records).
    if (m * (m + 1) * (m + 1) + 1 < 5000)
      cases.push_back({'C', k, m * (m + 1) * (m + 1) + 1, false, Keys::Random});  // four levels
  }
  // For numeric keys m is 31, so 993 is 31*32+1.
  for (int count : {0, 1, 31, 32, 993}) cases.push_back({'N', 10, count, false, Keys::Random});
  cases.push_back({'D', 8, 500, false, Keys::Random});
  // These are 80 equal keys spread over four pages of 25.
  cases.push_back({'C', 10, 3 * 25 + 5, false, Keys::AllSame});
  cases.push_back({'C', 14, 400, false, Keys::RunAcrossPages});
  cases.push_back({'N', 10, 200, false, Keys::AllSame});
  cases.push_back({'C', 4, 900, true, Keys::Random});
  cases.push_back({'C', 10, 300, true, Keys::RunAcrossPages});
  cases.push_back({'N', 10, 700, true, Keys::Random});

  int serial = 0;
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(describe(c));
    // A fixed seed for each case makes any failure reproducible.
    std::mt19937 rng(static_cast<unsigned>(1000 + serial));
    MemTable table;
    table.add_field("F", c.type, c.width, c.type == 'N' ? 2 : 0);
    std::vector<Entry> expected;
    for (int i = 1; i <= c.count; ++i) {
      auto [text, printed] = make_value(c, i, rng);
      table.add({text});
      expected.emplace_back(printed, i);
    }
    // Entries sort by key, then by record number among equal keys. Numeric and date keys are
    // compared as numbers because their printed text does not sort numerically.
    std::stable_sort(expected.begin(), expected.end(), [&](const Entry& a, const Entry& b) {
      if (c.type == 'C') return a.first != b.first ? a.first < b.first : a.second < b.second;
      double x = std::stod(a.first), y = std::stod(b.first);
      return x != y ? x < y : a.second < b.second;
    });
    // Because records are already in order within each key, the entry kept for a repeated key is
    // the one with the lowest record number.
    if (c.unique) {
      expected.erase(std::unique(expected.begin(), expected.end(),
                                 [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                     expected.end());
    }

    std::string name = path("G" + std::to_string(serial++) + ".NDX"), error;
    // The expression is given in lower case to show that field names are matched without regard to
    // case; the header keeps the text as written.
    auto ndx = NdxFile::create(name, "f", c.unique, table.fields, table.count(), table.source(), &error);
    ASSERT_NE(ndx, nullptr) << error;

    std::vector<uint8_t> bytes = ndx_test::read_file(name);
    // The file must hold at least the header page and one further page.
    ASSERT_GE(bytes.size(), 1024u);
    // The header fields are little-endian: key length at 12, keys per page at 14, key type at 16
    // (0 for character, 1 for numbers and dates), entry size at 18, the unique flag at 23 and the
    // NUL-terminated expression at 24.
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    int k = expected_k(c);
    EXPECT_EQ(u16(12), k);
    EXPECT_EQ(u16(14), expected_m(k));
    EXPECT_EQ(u16(16), c.type == 'C' ? 0 : 1);
    EXPECT_EQ(u16(18), expected_e(k));
    EXPECT_EQ(bytes[23], c.unique ? 1 : 0);
    EXPECT_EQ(u32(4) * 512, bytes.size());  // next free page = pages in the file
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[24]), "f");

    std::vector<int32_t> recnos;
    for (const Entry& e : expected) recnos.push_back(e.second);
    EXPECT_EQ(ndx_test::walk_forward(*ndx), recnos);
    std::vector<int32_t> backward(recnos.rbegin(), recnos.rend());
    EXPECT_EQ(ndx_test::walk_backward(*ndx), backward);
    EXPECT_EQ(ndx->check(), "");
    EXPECT_EQ(ndx_test::index_dump(name), expected);

    // Every record's own entry can be found again, duplicates included.
    for (const Entry& e : expected)
      if (!ndx->seek_entry(table.record(e.second), e.second))
        ADD_FAILURE() << "no entry for record " << e.second;
  }
}

TEST_F(NdxGeometry, ReopenedIndexWalksTheSameAndRefusesAnotherTable) {
  MemTable table;
  table.add_field("NAME", 'C', 12);
  table.add_field("YEAR", 'N', 4);
  std::mt19937 rng(7);
  for (int i = 0; i < 700; ++i)
    table.add({std::string(1, static_cast<char>('a' + rng() % 26)), std::to_string(rng() % 50)});
  std::string name = path("CARDS.NDX"), error;
  auto built = NdxFile::create(name, "UPPER(NAME)+STR(YEAR,4)", false, table.fields, table.count(),
                               table.source(), &error);
  ASSERT_NE(built, nullptr) << error;
  std::vector<int32_t> order = ndx_test::walk_forward(*built);
  // Closing the index before the rename lets the file be renamed while nothing holds it open.
  built.reset();

  // Lower-case file name on disk, as copied from DOS media: still found.
  std::filesystem::rename(name, path("cards.ndx"));
  // The index is opened by the upper-case name although only a lower-case file now exists on disk.
  auto opened = NdxFile::open(name, table.fields, &error);
  ASSERT_NE(opened, nullptr) << error;
  EXPECT_EQ(opened->expression().text(), "UPPER(NAME)+STR(YEAR,4)");
  // The 16 bytes are 12 from NAME and 4 from STR(YEAR,4).
  EXPECT_EQ(opened->expression().key_length(), 16);
  EXPECT_EQ(ndx_test::walk_forward(*opened), order);

  MemTable other;
  // A NAME of width 10 gives a 14-byte key against the stored 16, so open() refuses the index.
  other.add_field("NAME", 'C', 10);  // the same expression gives a shorter key here
  other.add_field("YEAR", 'N', 4);
  EXPECT_EQ(NdxFile::open(name, other.fields, &error), nullptr);
  EXPECT_NE(error.find(name), std::string::npos) << error;
  EXPECT_NE(error.find("does not give the stored key"), std::string::npos) << error;
}

}  // namespace
