// Tables and indexes the program cannot trust, met by the whole program
// (talhnd_scripted, in its own process): a header length beyond the file, an
// index entry past the table's end, a field another dBASE editor renamed.
// Each is refused where it is first opened, with the file and the reason shown
// whole in the error box and repeated on standard error; the run ends as such
// a refusal ends it, and not one byte of the collection changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "program_fixture.h"
#include "reliability_support.h"

namespace {

using namespace reliability;

std::string bytes_of(const std::string& name) { return read_text(name); }

void store(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

uint32_t get32(const std::string& b, size_t at) {
  return dbf_get_u32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// Renames a field in the table's descriptors, as a dBASE editor would.
void rename_field(const std::string& table, const char* from, const char* to) {
  std::string b = bytes_of(table);
  for (size_t at = 32; at + 32 <= b.size() && b[at] != '\r'; at += 32) {
    if (std::strncmp(b.data() + at, from, 11) != 0) continue;
    std::memset(b.data() + at, 0, 11);
    std::memcpy(b.data() + at, to, std::strlen(to));
    store(table, b);
    return;
  }
  FAIL() << from << " not in " << table;
}

void set_header_length(const std::string& table, uint16_t length) {
  std::string b = bytes_of(table);
  b[8] = static_cast<char>(length & 0xFF);
  b[9] = static_cast<char>(length >> 8);
  store(table, b);
}

// Points the first entry of the index's first leaf at record 60000; the
// leaf's page number.
uint32_t point_first_entry_past_the_end(const std::string& ndx) {
  std::string b = bytes_of(ndx);
  uint32_t page = get32(b, 0);
  while (get32(b, page * 512 + 4) != 0) page = get32(b, page * 512 + 4);
  const uint32_t far = 60000;
  std::memcpy(b.data() + page * 512 + 8, &far, 4);  // little-endian, as the file
  store(ndx, b);
  return page;
}

// The text of the error box on a screen printed by talhnd_scripted: the box
// stands at column 5, 68 wide, from row 15; its lines between the borders,
// trimmed and joined by blanks (the box wraps at blanks).
std::string error_box_text(const std::string& screen) {
  std::vector<std::vector<std::string>> rows;  // one UTF-8 character per column
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        n = 4;
      else if (lead >= 0xE0)
        n = 3;
      else if (lead >= 0xC0)
        n = 2;
      cells.push_back(line.substr(i, n));
      i += n;
    }
    rows.push_back(cells);
  }
  const std::string bar = "\xE2\x94\x82";  // the box's vertical line
  std::string text;
  for (size_t r = 16; r < rows.size() && rows[r].size() > 74 && rows[r][5] == bar && rows[r][74] == bar;
       ++r) {
    std::string line;
    for (size_t c = 6; c < 74; ++c) line += rows[r][c];
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

struct Refusal {
  const char* what;
  std::function<std::string()> damage;  // breaks the edition; the refusal's text, whole
  std::string keys;                     // from the start to the refusal's box
  const char* fatal;                    // the fatal message above the box, or nullptr
  int status;                           // once the box's key is pressed
};

const char kPersonal[] = "Down Down Down Down Enter";
const char kEntry[] = "Down Enter";
const char kUpdate[] = "Up Up Up Enter";
const char kSetList[] = "Enter";
const char kSummary[] = "Down Down Down Enter Down Enter Enter";

const Refusal kRefusals[] = {
    {"personal file whose TOT_VALUE was renamed, in the editor",
     [] {
       rename_field(personal_name(), "TOT_VALUE", "TOT_VAL");
       return personal_name() + ": the field TOT_VALUE is missing.";
     },
     kPersonal, nullptr, 1},
    {"personal file whose TOT_VALUE was renamed, in the update",
     [] {
       rename_field(personal_name(), "TOT_VALUE", "PRICE");
       return personal_name() + ": the field TOT_VALUE is missing.";
     },
     kUpdate, nullptr, 1},
    {"personal totals without TOTALCARDS, in the summary",
     [] {
       rename_field(personal_totals_name(), "TOTALCARDS", "CARDS");
       return "C:" + personal_totals_name() + ": the field TOTALCARDS is missing.";
     },
     kSummary, nullptr, 1},
    {"catalogue without TOTALVALUE, at the set list",
     [] {
       rename_field(catalog_name(), "TOTALVALUE", "TOTAL_VAL");
       return catalog_name() + ": the field TOTALVALUE is missing.";
     },
     kSetList, nullptr, 1},
    {"quantity table without MINT, in full-screen entry",
     [] {
       rename_field(quantity_name(false), "MINT", "MINT_");
       return "C:" + quantity_name(false) + ": the field MINT is missing.";
     },
     kEntry, nullptr, 1},
    {"value table without BASE, in full-screen entry",
     [] {
       rename_field(value_file_name('1'), "BASE", "VALUE");
       return value_file_name('1') + ": the field BASE is missing.";
     },
     kEntry, nullptr, 1},
    {"quantity table whose header length is 65535",
     [] {
       // The table is larger than that: its records would be read from the wrong place.
       EXPECT_GT(fs::file_size(quantity_name(false)), 65535u);
       set_header_length(quantity_name(false), 65535);
       return "C:" + quantity_name(false) +
              ": not a usable table: header length 65535 disagrees with its 5 fields (193 bytes expected)";
     },
     kEntry, nullptr, 1},
    {"user configuration cut inside its header",
     [] {
       fs::resize_file(user_config_name(), 150);
       return user_config_name() +
              ": not a usable table: header length 193 is beyond the end of the file (150 bytes)";
     },
     "", nullptr, 1},
    {"catalogue index naming record 60000, at the set list",
     [] {
       const int order = std::stoi(read_record(edition_config_name())["SORTORDER"]);
       const std::string ndx = catalog_index_name(order == 2 || order == 3 ? order : 1);
       const uint32_t page = point_first_entry_past_the_end(ndx);
       return ndx + ": the index is damaged (page " + std::to_string(page) +
              ": an entry names record 60000, past the table's " +
              std::to_string(header_count(catalog_name())) + " records)";
     },
     kSetList, "Could not open index file.", 0},
    {"catalogue index naming record 60000, in the summary",
     [] {
       const uint32_t page = point_first_entry_past_the_end(catalog_index_name(1));
       return catalog_index_name(1) + ": the index is damaged (page " + std::to_string(page) +
              ": an entry names record 60000, past the table's " +
              std::to_string(header_count(catalog_name())) + " records)";
     },
     kSummary, "Could not open index file.", 0},
};

class RefusalTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("th_refusal_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    tbl_close_all();
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_P(RefusalTest, RefusedWithTheReasonWholeAndNothingWritten) {
  const Refusal& c = kRefusals[GetParam()];
  SCOPED_TRACE(c.what);
  const fs::path dir = root_ / "edition";
  fs::create_directories(dir);
  std::string why;
  ASSERT_TRUE(make_sample(dir.string(), 1, true, &why)) << why;
  std::ofstream(dir / "TALHNDH.EXE") << "MZ";
  std::ofstream(dir / "TALHND.EXE") << "MZ";
  std::string message;
  {
    InDirectory in(dir);
    message = c.damage();
  }
  ASSERT_FALSE(HasFatalFailure());
  const Snapshot before = snapshot(dir);

  // Up to the box: the keys run out while it waits, and its screen is printed.
  const RunResult shown = run_program(dir, c.keys);
  EXPECT_FALSE(shown.sanitizer_report()) << shown.err;
  ASSERT_EQ(shown.status, 3) << shown.err;
  EXPECT_EQ(error_box_text(shown.err), message) << shown.err;
  if (c.fatal) {
    EXPECT_NE(shown.err.find(c.fatal), std::string::npos) << shown.err;
  }

  // Its key ends the run; standard error repeats the reason on one line.
  const RunResult ended = run_program(dir, c.keys + " Enter");
  EXPECT_FALSE(ended.sanitizer_report()) << ended.err;
  EXPECT_EQ(ended.status, c.status) << ended.err;
  EXPECT_NE(ended.err.find(message + "\n"), std::string::npos) << ended.err;

  const Snapshot after = snapshot(dir);
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " was made";
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::Range<size_t>(0, std::size(kRefusals)),
                         [](const ::testing::TestParamInfo<size_t>& param_info) {
                           std::string n = kRefusals[param_info.param].what;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
