// The CSV reading of talhnd-import and the journal that puts a change of
// several files in place at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/table/dbf_bulk_write.h"
#include "platform/table/replace_journal.h"
#include "platform/table/table.h"
#include "tools/import/csv_input.h"

namespace fs = std::filesystem;

namespace {

struct CsvCase {
  const char* what;
  std::string bytes;
  char separator;
  std::vector<std::pair<int, std::vector<std::string>>> rows;  // line, fields
};

TEST(CsvInput, ReadsWhatSpreadsheetsAndTrackersWrite) {
  const std::vector<CsvCase> cases = {
      {"plain, LF", "Set,Card\nA,1\nB,2\n", ',', {{1, {"Set", "Card"}}, {2, {"A", "1"}}, {3, {"B", "2"}}}},
      {"byte-order mark, semicolons, CR LF",
       "\xEF\xBB\xBFSet;Card\r\nA;1\r\n",
       ';',
       {{1, {"Set", "Card"}}, {2, {"A", "1"}}}},
      {"quoted commas and doubled quotes",
       "Name,No\n\"Gretzky, Wayne \"\"The Great One\"\"\",99\n",
       ',',
       {{1, {"Name", "No"}}, {2, {"Gretzky, Wayne \"The Great One\"", "99"}}}},
      {"a quoted line end keeps the row on its first line",
       "a,b\n\"x\ny\",2\nz,3\n",
       ',',
       {{1, {"a", "b"}}, {2, {"x\ny", "2"}}, {4, {"z", "3"}}}},
      {"blank lines are no rows, and count as lines", "a\n\n\nb\n", ',', {{1, {"a"}}, {4, {"b"}}}},
      {"semicolons win only by number", "a,b;c\n1,2;3\n", ',', {{1, {"a", "b;c"}}, {2, {"1", "2;3"}}}},
      {"UTF-8 passes as it is",
       "Name\nTeemu Sel\xC3\xA4nne\n",
       ',',
       {{1, {"Name"}}, {2, {"Teemu Sel\xC3\xA4nne"}}}},
      {"no line end at the end", "a,b\n1,2", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvInput in = read_csv(c.bytes);
    EXPECT_EQ(in.error, "");
    EXPECT_EQ(in.separator, c.separator);
    ASSERT_EQ(in.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(in.rows[i].line, c.rows[i].first);
      EXPECT_EQ(in.rows[i].fields, c.rows[i].second);
    }
  }
}

TEST(CsvInput, RefusesWhatIsNotCsvOrNotUtf8WithItsLine) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"a,b\n1,2\n3,\xE9t\xE9\n", 3},  // Latin-1, not UTF-8
      {"a,b\n1,2\n\xC0\xAF,1\n", 3},   // an overlong form
      {"a,b\n1,\"2\n3,4\n", 2},        // a quote never closed
      {"a,b\n1,\"2\"x\n", 2},          // text after a closing quote
  };
  for (const auto& [bytes, line] : cases) {
    SCOPED_TRACE(bytes);
    const CsvInput in = read_csv(bytes);
    EXPECT_NE(in.error, "");
    EXPECT_EQ(in.error_line, line);
  }
}

TEST(CsvInput, StoresOnlyWhatCodePage437Holds) {
  std::string out;
  EXPECT_TRUE(cp437_exact("Sel\xC3\xA4nne", &out));
  EXPECT_EQ(out, "Sel\x84nne");
  EXPECT_TRUE(cp437_exact("Ch\xC3\xA1ra", &out));
  EXPECT_EQ(out, "Ch\xA0ra");
  EXPECT_FALSE(cp437_exact("\xE7\x8E\x8B", &out));           // a CJK character
  EXPECT_FALSE(cp437_exact("\xC5\xA0tastn\xC3\xBD", &out));  // Š has no code there
  EXPECT_FALSE(cp437_exact("tab\there", &out));              // control characters never
}

// ---- the journal ---------------------------------------------------------------

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("th_journal_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("A.DBF", "old a");
    write("B.DBF", "old b");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Both files staged and changed; the journal object is dropped without its
  // destructor running, as a killed run drops it.
  std::string stage_both(ReplaceJournal& j) {
    std::string copy, why;
    EXPECT_TRUE(j.stage(path("A.DBF"), &copy, &why)) << why;
    std::ofstream(copy, std::ios::binary) << "new a";
    EXPECT_TRUE(j.stage(path("B.DBF"), &copy, &why)) << why;
    std::ofstream(copy, std::ios::binary) << "new b";
    return copy;
  }
  fs::path dir_;
};

TEST_F(JournalTest, ACommitPutsEveryCopyInPlaceAndLeavesNothingBeside) {
  ReplaceJournal j(path(kReplaceJournalName));
  stage_both(j);
  EXPECT_EQ(read("A.DBF"), "old a");
  std::string why;
  ASSERT_TRUE(j.commit(&why)) << why;
  EXPECT_EQ(read("A.DBF"), "new a");
  EXPECT_EQ(read("B.DBF"), "new b");
  EXPECT_EQ(files(), (std::vector<std::string>{"A.DBF", "B.DBF"}));
}

TEST_F(JournalTest, AnAbandonedOrUncommittedChangeLeavesEveryFileAsItWas) {
  {
    ReplaceJournal j(path(kReplaceJournalName));
    stage_both(j);
  }  // abandoned by its end
  EXPECT_EQ(files(), (std::vector<std::string>{"A.DBF", "B.DBF"}));
  // Killed while staging: the journal lists the copies, the next start removes them.
  // Its object is never destroyed, as a killed run runs no destructor; it
  // lives in static storage so that what it holds stays reachable.
  alignas(ReplaceJournal) static unsigned char room[sizeof(ReplaceJournal)];
  auto* left = new (room) ReplaceJournal(path(kReplaceJournalName));
  stage_both(*left);
  std::string why;
  EXPECT_EQ(complete_replace_journal(path(kReplaceJournalName), &why), JournalOutcome::kRolledBack) << why;
  EXPECT_EQ(read("A.DBF"), "old a");
  EXPECT_EQ(read("B.DBF"), "old b");
  EXPECT_EQ(files(), (std::vector<std::string>{"A.DBF", "B.DBF"}));
  EXPECT_EQ(complete_replace_journal(path(kReplaceJournalName), &why), JournalOutcome::kNone);
}

TEST_F(JournalTest, ACommittedChangeCutShortIsCompletedAtTheNextStart) {
  // A journal as a run leaves it killed after the first of its renames.
  write("B.DBF.new", "new b");
  write("A.DBF", "new a");
  write(kReplaceJournalName, "TALLYHOUND REPLACE JOURNAL 1\nFILE\t" + path("A.DBF.new") + "\t" +
                                 path("A.DBF") + "\nFILE\t" + path("B.DBF.new") + "\t" + path("B.DBF") +
                                 "\nCOMMIT\n");
  std::string why;
  EXPECT_EQ(complete_replace_journal(path(kReplaceJournalName), &why), JournalOutcome::kCompleted) << why;
  EXPECT_EQ(read("A.DBF"), "new a");
  EXPECT_EQ(read("B.DBF"), "new b");
  EXPECT_EQ(files(), (std::vector<std::string>{"A.DBF", "B.DBF"}));
}

TEST_F(JournalTest, AFileThatIsNoJournalIsLeftAlone) {
  write(kReplaceJournalName, "something else\n");
  write("A.DBF.new", "keep");
  std::string why;
  EXPECT_EQ(complete_replace_journal(path(kReplaceJournalName), &why), JournalOutcome::kFailed);
  EXPECT_NE(why, "");
  EXPECT_EQ(read("A.DBF.new"), "keep");
  EXPECT_EQ(read(kReplaceJournalName), "something else\n");
}

// A journal comes with the collection's folder, which may have come from
// elsewhere: a pair this code never writes (another name for the copy, a file
// that is no table) is not acted on, committed or not, and nothing is touched.
TEST_F(JournalTest, AJournalNamingOtherFilesTouchesNothing) {
  write("precious", "keep");
  write("precious.new", "theirs");
  write("A.DBF.other", "theirs");
  const struct {
    const char* what;
    std::string copy, target;
  } cases[] = {
      {"a copy that is not the target's", path("precious"), path("A.DBF")},
      {"a file that is no table", path("precious.new"), path("precious")},
      {"a copy under another suffix", path("A.DBF.other"), path("A.DBF")},
  };
  for (const auto& c : cases) {
    for (const char* commit : {"", "COMMIT\n"}) {
      write(kReplaceJournalName,
            "TALLYHOUND REPLACE JOURNAL 1\nFILE\t" + c.copy + "\t" + c.target + "\n" + commit);
      std::string why;
      EXPECT_EQ(complete_replace_journal(path(kReplaceJournalName), &why), JournalOutcome::kFailed) << c.what;
      EXPECT_EQ(read("precious"), "keep") << c.what;
      EXPECT_EQ(read("precious.new"), "theirs") << c.what;
      EXPECT_EQ(read("A.DBF"), "old a") << c.what;
      EXPECT_EQ(read("A.DBF.other"), "theirs") << c.what;
    }
  }
}

// ---- numbers stored in bulk ------------------------------------------------------

TEST_F(JournalTest, NumbersStoredInBulkChangeOnlyTheirFieldOfTheirRecords) {
  const std::string table = path("VAL.DBF");
  ASSERT_EQ(tbl_create(table, {{"PLAYER", 'N', 5}, {"BASE", 'N', 8}, {"NOTE", 'C', 4}}), 0);
  ASSERT_GE(tbl_open(table), 0);
  // Enough records that the changes span several blocks of the bulk writer.
  constexpr int32_t kRecords = 40000;
  for (int32_t r = 1; r <= kRecords; ++r) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("PLAYER"), r), 0);
    EXPECT_EQ(fld_replace(fld_ref("BASE"), 7), 0);
    EXPECT_EQ(fld_replace(fld_ref("NOTE"), std::string("n")), 0);
    ASSERT_EQ(tbl_write(r), 0);
  }
  const std::vector<int32_t> records = {1, 2, 999, 20000, 20001, kRecords};
  const std::vector<double> values = {100, 12345678, 0, 5, 6, 99999999};
  ASSERT_EQ(tbl_store_numbers(records.data(), values.data(), 6, fld_ref("BASE")), 0);
  tbl_close();
  ASSERT_GE(tbl_open(table), 0);
  size_t next = 0;
  for (int32_t r = 1; r <= kRecords; ++r) {
    tbl_go(r);
    const double want = next < records.size() && records[next] == r ? values[next++] : 7;
    ASSERT_EQ(fld_double(fld_ref("BASE")), want) << r;
    ASSERT_EQ(fld_double(fld_ref("PLAYER")), r);
    ASSERT_EQ(fld_str(fld_ref("NOTE")), "n   ");
  }
  // Out of order, past the end, a text field, an open index: refused, nothing written.
  std::string reported;
  tbl_set_reporter([&](const std::string& m) { reported += m; });
  const std::vector<int32_t> backwards = {5, 4}, past = {kRecords + 1};
  EXPECT_NE(tbl_store_numbers(backwards.data(), values.data(), 2, fld_ref("BASE")), 0);
  EXPECT_NE(tbl_store_numbers(past.data(), values.data(), 1, fld_ref("BASE")), 0);
  EXPECT_NE(tbl_store_numbers(records.data(), values.data(), 1, fld_ref("NOTE")), 0);
  ASSERT_GE(idx_create(path("VAL.NDX"), "BASE", 0, 0), 0);
  EXPECT_NE(tbl_store_numbers(records.data(), values.data(), 1, fld_ref("BASE")), 0);
  tbl_set_reporter(nullptr);
  EXPECT_NE(reported, "");
  tbl_go(4);
  EXPECT_EQ(fld_double(fld_ref("BASE")), 7);
  tbl_close();
}

}  // namespace
