// The personal file's totals: which lines count, how their stored texts are
// read, and where the sums are stored.
#include <climits>
#include <fstream>
#include <iterator>
#include <ostream>

#include "core/personal_totals.h"
#include "core/services.h"
#include "program_fixture.h"

// Totals as a failing comparison shows them.
void PrintTo(const PersonalTotals& t, std::ostream* os) {
  *os << t.cards << " cards, " << t.cents << " cents";
}

namespace {

// A line as a foreign tool may leave it: QUANTITY and TOT_VALUE as raw field bytes.
struct RawLine {
  const char* last_name;
  std::string quantity;  // 2 bytes, as stored
  std::string value;     // 7 bytes, as stored
  bool marked = false;
};

// Writes the personal file with these lines, their numbers put in byte for
// byte (the table library would format a number it is given).
void write_raw_personal_file(const std::vector<RawLine>& lines) {
  ASSERT_EQ(tbl_create(personal_name(), personal_file_fields()), 0);
  ASSERT_GE(tbl_open(personal_name()), 0);
  for (const RawLine& l : lines) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("LNAME"), l.last_name), 0);
    ASSERT_EQ(tbl_write(0), 0);
    if (l.marked) {
      EXPECT_EQ(tbl_delete(tbl_recno()), 0);
    }
  }
  tbl_close();
  std::string bytes;
  {
    std::ifstream in(personal_name(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(bytes.size(), 12u);
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const std::size_t header = u16(8), record = u16(10);
  // Where each field starts in a record: after the deletion flag and the fields before it.
  std::map<std::string, std::size_t> offset;
  std::size_t at = 1;
  for (const FieldSpec& f : personal_file_fields()) {
    offset[f.name] = at;
    at += static_cast<std::size_t>(f.width);
  }
  for (std::size_t r = 0; r < lines.size(); ++r) {
    ASSERT_EQ(lines[r].quantity.size(), 2u);
    ASSERT_EQ(lines[r].value.size(), 7u);
    bytes.replace(header + r * record + offset["QUANTITY"], 2, lines[r].quantity);
    bytes.replace(header + r * record + offset["TOT_VALUE"], 7, lines[r].value);
  }
  std::ofstream(personal_name(), std::ios::binary | std::ios::trunc) << bytes;
}

PersonalTotals add_up(const std::string& index_key = "") {
  EXPECT_GE(tbl_open(personal_name()), 0);
  if (!index_key.empty()) {
    EXPECT_GE(idx_create(personal_index_name(2), index_key, 0, 0), 0);
  }
  const PersonalTotals sum = add_up_personal_file();
  tbl_close();
  return sum;
}

using PersonalTotalsTest = ProgramDirTest;

TEST_F(PersonalTotalsTest, UnmarkedLinesAreSummedInExactCentsWhateverTheirText) {
  const struct {
    const char* what;
    std::vector<RawLine> lines;
    PersonalTotals expected;
  } cases[] = {
      {"marked lines count nowhere",
       {{"Orr", " 2", "   7.50"}, {"Hull", " 5", "   1.00", true}, {"Howe", " 1", "  99.99", true}},
       {2, 750}},
      {"blank fields read 0",
       {{"Orr", "  ", "       "}, {"Hull", " 3", "       "}, {"Howe", "  ", "   2.25"}},
       {3, 225}},
      {"a third decimal rounds the cent up at 5",
       {{"Orr", " 1", "  1.005"}, {"Hull", " 1", "  1.004"}},
       {2, 201}},
      {"negative numbers subtract", {{"Orr", " 3", "  10.00"}, {"Hull", "-1", "  -0.50"}}, {2, 950}},
      {"asterisks and NUL bytes read 0",
       {{"Orr", "**", "*******"},
        {"Hull", std::string(2, '\0'), std::string(7, '\0')},
        {"Howe", " 1", "   0.05"}},
       {1, 5}},
  };
  for (const auto& c : cases) {
    write_raw_personal_file(c.lines);
    EXPECT_EQ(add_up(), c.expected) << c.what;
  }
}

// The editor sums its file while an index orders it: every line still counts
// once, also those the index puts before record 1.
TEST_F(PersonalTotalsTest, AnIndexOrderingTheFileChangesNothing) {
  write_raw_personal_file({{"Orr", " 1", "   1.00"},
                           {"Abel", " 2", "   0.20"},
                           {"Hull", " 4", "   3.00", true},
                           {"Bossy", " 8", "   0.03"}});
  EXPECT_EQ(add_up("LNAME"), (PersonalTotals{11, 123}));
  // An index left stale by a foreign tool, which names no record past 4: the
  // line appended without it still counts.
  ASSERT_GE(tbl_open(personal_name()), 0);
  tbl_go(0);
  EXPECT_EQ(fld_replace(fld_ref("LNAME"), "Aaron"), 0);
  EXPECT_EQ(fld_replace(fld_ref("QUANTITY"), 16.0), 0);
  EXPECT_EQ(fld_replace(fld_ref("TOT_VALUE"), 0.04), 0);
  ASSERT_EQ(tbl_write(0), 0);
  ASSERT_GE(idx_open(personal_index_name(2)), 0);
  EXPECT_EQ(add_up_personal_file(), (PersonalTotals{27, 127}));
  tbl_close();
}

// A foreign tool may widen QUANTITY: a count beyond 32 bits is held at the
// largest one, never wrapped into a negative sum.
TEST_F(PersonalTotalsTest, AQuantityBeyondThirtyTwoBitsIsHeldAtTheLargest) {
  std::vector<FieldSpec> wide = personal_file_fields();
  for (FieldSpec& f : wide)
    if (f.name == "QUANTITY") f.width = 19;
  write_records(personal_name(), wide,
                {{{"LNAME", "Orr"}, {"QUANTITY", "9300000000000000000"}, {"TOT_VALUE", "1.25"}},
                 {{"LNAME", "Hull"}, {"QUANTITY", "1"}, {"TOT_VALUE", "0.75"}}});
  EXPECT_EQ(add_up(), (PersonalTotals{int64_t{INT32_MAX} + 1, 200}));
}

TEST_F(PersonalTotalsTest, TotalsGoToRecordOneOfTheTotalsFile) {
  write_table(personal_totals_name(), personal_totals_fields(), {{"TOTALVALUE", "111"}, {"TOTALCARDS", "7"}});
  store_personal_totals({12, 3456});
  Record r = read_record(personal_totals_name());
  EXPECT_EQ(r["TOTALVALUE"], "        3456");
  EXPECT_EQ(r["TOTALCARDS"], "      12");
}

// A totals file without its record is told so and gets none: the record is
// never appended in a place nothing else writes.
TEST_F(PersonalTotalsTest, ATotalsFileWithoutItsRecordIsToldAndLeftAlone) {
  ASSERT_EQ(tbl_create(personal_totals_name(), personal_totals_fields()), 0);
  ScriptedSession session;
  wn_startup();
  static std::string shown;
  shown.clear();
  set_error_box_observer([](const std::string& text) { shown += text; });
  session->push_keys("Enter");  // the key that answers the error box
  store_personal_totals({1, 100});
  set_error_box_observer(nullptr);
  EXPECT_EQ(shown, "C:HPERSON.TOT: record 1 is outside the table's 0 records; nothing was written.");
  EXPECT_EQ(session->keys_left(), 0u);
  ASSERT_GE(tbl_open(personal_totals_name()), 0);
  EXPECT_EQ(tbl_reccount(), 0);
  tbl_close();
}

}  // namespace
