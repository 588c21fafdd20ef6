// Searches in both orders, and the index files the editor leaves behind.
#include <memory>

#include "personal_fixture.h"
#include "platform/table/ndx_file.h"

namespace {

std::vector<Line> players() {
  return {{1990, "Score", 1, "Brett", "Hull", 1, "G", 1.0},
          {1985, "OPC", 2, "Mike", "Bossy", 1, "G", 1.0},
          {1988, "Topps", 3, "Wayne", "Gretzky", 1, "G", 1.0},
          {1979, "OPC", 4, "Wayne", "Gretzky", 1, "G", 1.0},
          {1992, "Pro Set", 5, "Mario", "Lemieux", 1, "G", 1.0},
          {1988, "OPC", 6, "Bobby", "Orr", 1, "G", 1.0},
          {1981, "OPC", 7, "Al", "Gretz", 1, "G", 1.0}};
}

TEST_F(PersonalTest, SearchesInBothOrders) {
  const struct {
    int order;
    const char* keys;
    const char* first_line;  // year, card type and last name of row 0
  } cases[] = {
      {2, "{F2}gretzky{Enter}", "1979 OPC Gretzky"},  // first of the name, by year within it
      {2, "{F2}GRETZ{Enter}", "1981 OPC Gretz"},
      {2, "{F2}h{Enter}", "1990 Score Hull"},      // the first name not before the text
      {2, "{F2}zz{Esc}", "1985 OPC Bossy"},        // beyond every name: the first line
      {1, "{F2}1988{Enter}", "1988 OPC Orr"},      // same year: card type, then number
      {1, "{F2}1989{Enter}", "1990 Score Hull"},   // the next year held
      {1, "{F2}1993{Enter}", "1979 OPC Gretzky"},  // beyond every year: the first line
      {1, "{F2}{Enter}", "1979 OPC Gretzky"},
  };
  for (const auto& c : cases) {
    setup(players(), c.order);
    ASSERT_FALSE(run(c.keys));
    std::string row = list_row(0);
    std::string got = trim(row.substr(1, 4)) + " " + trim(row.substr(6, 19)) + " " + trim(row.substr(46, 13));
    EXPECT_EQ(got, c.first_line) << c.keys;
    EXPECT_EQ(list_attr(0), highlight_colour) << c.keys;
  }
}

TEST_F(PersonalTest, SearchWindowsAskInTheirOrder) {
  setup(players(), 2);
  ASSERT_FALSE(run("{F2}"));
  EXPECT_EQ(session_->text(12, 14, 39), "Enter beginning of player's last name: ");
  setup(players(), 1);
  ASSERT_FALSE(run("{F2}"));
  EXPECT_EQ(session_->text(12, 25, 26), "Enter year to search for: ");
}

// The record numbers of an index in its order, as Perl XBase walks it.
std::vector<int32_t> dumped(const std::string& ndx) {
  std::vector<int32_t> out;
  std::string cmd = "/usr/bin/index_dump '" + ndx + "' X";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s = trim(std::string(line).substr(0, std::string(line).find('\n')));
    if (s.empty()) continue;
    out.push_back(std::stoi(s.substr(s.find_last_of(' ') + 1)));
  }
  ::pclose(p);
  return out;
}

std::vector<int32_t> walked(const std::string& ndx) {
  std::vector<int32_t> out;
  tbl_close_all();
  EXPECT_GE(tbl_open(personal_name()), 0);
  EXPECT_GE(idx_open(ndx), 0);
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) out.push_back(tbl_recno());
  tbl_close();
  return out;
}

FieldList personal_layout() {
  FieldList fields;
  int offset = 1;
  for (const FieldSpec& s : personal_file_fields()) {
    fields.push_back({s.name, s.type, s.width, s.decimals, offset});
    offset += s.width;
  }
  return fields;
}

TEST_F(PersonalTest, IndexesAfterAVisitAreSoundAndReadableByOtherTools) {
  if (!std::filesystem::exists("/usr/bin/index_dump")) GTEST_SKIP() << "index_dump is not installed";
  std::vector<Line> lines = players();
  for (int i = 0; i < 30; ++i)
    lines.push_back(
        {1970 + i % 25, "Bulk", i, "First", "Name" + std::to_string(i % 9), 1, "G", 0.5, i % 4 == 0});
  setup(lines, 1);
  // Year order, then name order with an Add and a Modify, marks and the pack.
  ASSERT_TRUE(run(
      "{F6}{F3}1977{Enter}New{Enter}9{Enter}Ken{Enter}Dryden{Enter}1{Enter}M{Enter}5{Enter}{Enter}"
      "{Down}{F4}{Enter}{Enter}{Enter}{Enter}Aaron{Enter}{Enter}{Enter}{Enter}{Enter}{F5}{Down}{F5}{Esc}"));
  const std::string by_name = personal_index_name(2);
  std::vector<int32_t> order = walked(by_name);
  EXPECT_EQ(static_cast<int>(order.size()), tbl_reccount() >= 0 ? static_cast<int>(records().size()) : -1);
  EXPECT_EQ(dumped(by_name), order);
  std::string error;
  auto ndx = NdxFile::open(by_name, personal_layout(), &error);
  ASSERT_NE(ndx, nullptr) << error;
  EXPECT_EQ(ndx->check(), "");
  // Name order by the walk: last names never descend.
  EXPECT_GE(tbl_open(personal_name()), 0);
  EXPECT_GE(idx_open(by_name), 0);
  std::string previous;
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    std::string name = fld_str(fld_ref("LNAME"));
    EXPECT_LE(previous, name);
    previous = name;
  }
  tbl_close();

  // The year-order index made at entry, before any change, holds what the file held then.
  setup(lines, 1);
  ASSERT_TRUE(run("{Esc}"));
  const std::string by_year = personal_index_name(1);
  auto year_ndx = NdxFile::open(by_year, personal_layout(), &error);
  ASSERT_NE(year_ndx, nullptr) << error;
  EXPECT_EQ(year_ndx->check(), "");
  EXPECT_EQ(dumped(by_year), walked(by_year));
  EXPECT_EQ(walked(by_year).size(), lines.size());
}

}  // namespace
