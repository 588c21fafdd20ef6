// Loading a set's cards into the card table, its totals, and saving them back.
#include "cards/card_table.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "card_files_fixture.h"
#include "core/main_screen.h"
#include "core/progress.h"
#include "core/services.h"
#include "fault_plan.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_text_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CardTableTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    wn_startup();
    set_colours(5, 3);
    allocate_card_table(20);
    settings.DATADIR = "C";
    settings.CARDSSIZE = 40;
    settings.CARDCSIZE = 5;
    settings.work.FILENAME = "1990 Score";
    settings.work.FIRSTCARD = 1;
  }
  void TearDown() override {
    close_progress_window();
    ProgramDirTest::TearDown();
  }
  void segment(int k, const char* letter, int beg, int begcards, int count) {
    settings.work.VALFILE[k] = letter;
    settings.work.BEG_NO[k] = beg;
    settings.work.BEG_CARDS[k] = begcards;
    settings.work.NO_CARDS[k] = count;
  }
  // Value record r: player r, base 10 * r; name record p: "F<p> L<p>";
  // quantity record r: good = r % 10.
  void write_standard_files(const std::string& quantity = "HKCARDS.DBF") {
    std::vector<ValueRow> values;
    std::vector<NameRow> names;
    std::vector<Counts5> counts;
    for (int r = 1; r <= 40; ++r) {
      values.push_back({r, 10 * r});
      names.push_back({"F" + std::to_string(r), "L" + std::to_string(r)});
      counts.push_back({r % 10, 0, 0, 0, 0});
    }
    write_values("HKVAL1.DBF", values);
    write_names("HKPLAYER.DBF", names);
    write_quantities(quantity, counts);
  }
  std::string name_of(int i) { return card_table[i].display_name; }
  ScriptedSession session_;
};

// Three segments read one after the other into entries 1..N; card i takes the
// value record and the quantity record of its own segment.
TEST_F(CardTableTest, SegmentsFillTheTableInCardOrder) {
  write_standard_files();
  segment(0, "1", 5, 21, 3);
  segment(1, "1", 20, 2, 2);
  segment(2, "1", 30, 35, 1);
  card_table[7].base_value = 4242;  // beyond N: left alone
  ASSERT_EQ(load_set_cards(), 0);
  const int value_rec[] = {5, 6, 7, 20, 21, 30};
  const int quantity_rec[] = {21, 22, 23, 2, 3, 35};
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(card_table[i].base_value, 10 * value_rec[i - 1]);
    EXPECT_EQ(name_of(i), "F" + std::to_string(value_rec[i - 1]) + " L" + std::to_string(value_rec[i - 1]));
    EXPECT_EQ(card_table[i].quantity[0], quantity_rec[i - 1] % 10);
  }
  EXPECT_EQ(card_table[7].base_value, 4242);
  // Every value, name and quantity record read once.
  EXPECT_EQ(card_table_io.records_read, 3 * 6);
  // The progress window stays open for the caller; no table does.
  EXPECT_EQ(session_->text(15, 25, 28), "  Reading card quantities...");
  EXPECT_EQ(tbl_selected(), -1);
  // The quantity table was padded on the way.
  EXPECT_EQ(read_quantities("HKCARDS.DBF").size(), 40u);
}

TEST_F(CardTableTest, SegmentRule) {
  const struct {
    double no2, no3;
    int n;
  } cases[] = {{0, 0, 3}, {2, 0, 5}, {2, 1, 6}};
  for (const auto& c : cases) {
    write_standard_files();
    segment(0, "1", 5, 21, 3);
    segment(1, "1", 20, 2, static_cast<int>(c.no2));
    segment(2, "1", 30, 35, static_cast<int>(c.no3));
    for (int i = 1; i < 20; ++i) card_table[i] = CardEntry{};
    EXPECT_EQ(set_card_count(), c.n);
    ASSERT_EQ(load_set_cards(), 0);
    EXPECT_EQ(card_table_io.records_read, 3 * c.n);
    EXPECT_EQ(card_table[4].base_value, c.n >= 4 ? 200 : 0) << c.no2 << " " << c.no3;
    EXPECT_EQ(card_table[6].base_value, c.n >= 6 ? 300 : 0) << c.no2 << " " << c.no3;
    close_progress_window();
  }
}

// Sets that would not fit the table, or whose description is broken, are
// refused before anything is read or any window opened.
TEST_F(CardTableTest, SetsBreakingTheLimitsAreRefused) {
  const struct {
    double no1, no2, no3;
    const char* message;
  } cases[] = {
      {19, 0, 0, nullptr},  // MAXCARDS - 1 cards fit
      {20, 0, 0, "1990 Score: has 20 cards; at most 19 fit in memory."},
      {10, 5, 5, "1990 Score: has 20 cards; at most 19 fit in memory."},

      {-1, 0, 0, "1990 Score: card count -1 is negative."},
  };
  for (const auto& c : cases) {
    write_standard_files();
    segment(0, "1", 1, 1, static_cast<int>(c.no1));
    segment(1, "1", 30, 30, static_cast<int>(c.no2));
    segment(2, "1", 35, 35, static_cast<int>(c.no3));
    card_table[1].base_value = -7;
    if (!c.message) {
      EXPECT_EQ(load_set_cards(), 0);
      close_progress_window();
      continue;
    }
    EXPECT_EQ(set_load_refusal(), c.message);
    push_script(session_.fe(), "Enter");
    EXPECT_EQ(load_set_cards(), -1);
    EXPECT_EQ(card_table[1].base_value, -7) << c.message;
    EXPECT_EQ(progress_window, nullptr);
    EXPECT_EQ(session_->keys_left(), 0u);  // the error box waited for its key
  }
}

TEST_F(CardTableTest, DisplayNames) {
  const struct {
    const char* scardno;
    const char* fname;
    const char* lname;
    const char* name;
  } cases[] = {
      {"    ", "Wayne", "Gretzky", "Wayne Gretzky"},
      {"XRC ", "Wayne", "Gretzky", "Wayne Gretzky"},       // X: no prefix
      {"xRC ", "Wayne", "Gretzky", "xRC  Wayne Gretzky"},  // only a capital X hides it
      {"  RC", "Mario", "Lemieux", "  RC Mario Lemieux"},  // blanks then a letter
      {"RC  ", "Mario", "Lemieux", "RC   Mario Lemieux"},  // trailing blanks kept
      {"   \x01", "Bobby", "Orr", "Bobby Orr"},            // a control character is no prefix
      {"    ", "B      ", "Hull   ", "B Hull"},            // one letter, blanks dropped
      {"    ", "", "Checklist   ", " Checklist"},
      {"    ", "", "", ""},
      {"TL  ", "Maple Leafs Team", "Leaders and Stars", "TL   Maple Leafs Team Leader"},  // cut to 28
  };
  for (const auto& c : cases) EXPECT_EQ(display_name(c.scardno, c.fname, c.lname), c.name) << c.scardno;
}

TEST_F(CardTableTest, NamesComeFromTheNameTableByPlayerNumber) {
  write_values("HKVAL1.DBF", {{2, 100}, {99, 100}, {0, 100}, {1, 100}});
  write_names("HKPLAYER.DBF", {{"Bobby", "Hull", "    "}, {"Team", "Card", "TC  "}});
  write_quantities("HKCARDS.DBF", {});
  segment(0, "1", 1, 1, 4);
  std::strcpy(card_table[2].display_name, "stale");
  ASSERT_EQ(load_set_cards(), 0);
  EXPECT_EQ(name_of(1), "TC   Team Card");
  EXPECT_EQ(name_of(2), "");  // a number outside the name table names nobody
  EXPECT_EQ(name_of(3), "");
  EXPECT_EQ(name_of(4), "Bobby Hull");
}

TEST_F(CardTableTest, TotalsRoundEachOneCopyValueBeforeMultiplying) {
  settings.work.NO_CARDS[0] = 3;
  card_table[1] = CardEntry{100, {1, 0, 0, 0, 2}, ""};  // 18 + 2 * 235
  card_table[2] = CardEntry{50, {0, 0, 2, 0, 0}, ""};   // 53.5 rounds to 54, twice
  card_table[3] = CardEntry{999, {0, 0, 0, 0, 0}, ""};  // owns nothing
  card_table[4] = CardEntry{100, {9, 9, 9, 9, 9}, ""};  // beyond N
  SetTotals t = set_totals();
  EXPECT_EQ(t.copies, 5);
  EXPECT_EQ(t.value, 488 + 108);
  settings.work.NO_CARDS[0] = 1;
  EXPECT_EQ(set_totals().copies, 3);
  EXPECT_EQ(set_totals().value, 488);
}

// A damaged negative count (a table written elsewhere) is summed with the
// copies, as the count stands, but never priced: it cannot take value away
// from the copies beside it.
TEST_F(CardTableTest, NegativeCountsCountAsCopiesButAddNoValue) {
  const struct {
    CardEntry card;
    int32_t copies;
    double cents;
  } cases[] = {
      {CardEntry{100, {1, 0, -1, 0, 0}, ""}, 0, 18},  // a good copy beside -1 excellent
      {CardEntry{100, {0, 0, 0, 0, -3}, ""}, -3, 0},
      {CardEntry{200, {-128, 2, 0, 0, 1}, ""}, -125, 2 * 142 + 470},
  };
  for (const auto& c : cases) {
    settings.work.NO_CARDS[0] = 1;
    card_table[1] = c.card;
    const SetTotals t = set_totals();
    EXPECT_EQ(t.copies, c.copies) << c.cents;
    EXPECT_EQ(t.value, c.cents);
  }
}

// The totals go to the record whose name is the set's, whichever of two
// sets sharing the start of their names comes first in the file.
TEST_F(CardTableTest, SaveWritesEveryCardAndTheSetsTotals) {
  const CatalogRow longer{.name = "1990 Score Traded", .totalvalue = 9999, .totalcards = 99};
  const CatalogRow own{.name = "1990 Score",
                       .begcrd1 = 3,
                       .nocard1 = 2,
                       .valfil2 = "1",
                       .beg2 = 1,
                       .begcrd2 = 10,
                       .nocard2 = 1,
                       .totalvalue = 1,
                       .totalcards = 1};
  const CatalogRow other{.name = "1989 Topps", .totalvalue = 5, .totalcards = 5};
  const struct {
    std::vector<CatalogRow> rows;
    std::vector<double> cards, value;
  } orders[] = {
      {{other, longer, own}, {5, 99, 4}, {5, 9999, 488 + 142}},
      {{other, own, longer}, {5, 4, 99}, {5, 488 + 142, 9999}},
  };
  for (const auto& order : orders) {
    write_standard_files();
    write_quantities("HKCARDS.DBF", std::vector<Counts5>(12, Counts5{7, 7, 7, 7, 7}));
    write_catalog("TALHNDH.TOT", order.rows, false);
    segment(0, "1", 1, 3, 2);
    segment(1, "1", 1, 10, 1);
    ASSERT_EQ(check_work_file(), 0);
    card_table[1] = CardEntry{100, {1, 0, 0, 0, 2}, ""};
    card_table[2] = CardEntry{100, {0, 0, 0, 0, 0}, ""};
    card_table[3] = CardEntry{200, {0, 1, 0, 0, 0}, ""};
    save_set_cards();
    std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
    ASSERT_EQ(q.size(), 12u);
    EXPECT_EQ(q[2], (Counts5{1, 0, 0, 0, 2}));
    EXPECT_EQ(q[3], (Counts5{}));  // unchanged counts are written too
    EXPECT_EQ(q[9], (Counts5{0, 1, 0, 0, 0}));
    for (int r : {0, 1, 4, 8, 10, 11})
      EXPECT_EQ(q[static_cast<std::size_t>(r)], (Counts5{7, 7, 7, 7, 7})) << r + 1;
    EXPECT_EQ(read_column("TALHNDH.TOT", "TOTALCARDS"), order.cards);
    EXPECT_EQ(read_column("TALHNDH.TOT", "TOTALVALUE"), order.value);
    EXPECT_EQ(card_table_io.records_written, 3 + 1);
    // The header is back and nothing is left open.
    EXPECT_NE(session_->screen_text().find("Current Work File:"), std::string::npos);
    EXPECT_EQ(progress_window, nullptr);
    EXPECT_EQ(tbl_selected(), -1);
  }
}

// The quantity table's record writes of a save, as (first record, records).
std::vector<std::pair<int, int>> quantity_writes;
ssize_t recording_pwrite(int fd, const void* b, size_t n, off_t at) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::error_code ec;
  const std::string file = fs::read_symlink(link, ec).filename().string();
  constexpr int kHeader = 32 + 5 * 32 + 1, kRecord = 6;  // five one-digit counts
  if (file == "HKCARDS.DBF" && at >= kHeader)
    quantity_writes.emplace_back(static_cast<int>((at - kHeader) / kRecord + 1),
                                 static_cast<int>(n) / kRecord);
  return system_file_ops().pwrite(fd, b, n, at);
}

std::vector<std::string> boxes_shown;

// A save writes the records of the cards whose counts changed and no other,
// each run of consecutive ones with one write; its neighbours keep their
// bytes. Card 10's record holds blanks for its zeros: it reads the same, but
// is written as the save writes every card ("00000"), as if all were. A failed or cut-short write is shown and the save goes on until the
// file is right: it is never taken for written.
TEST_F(CardTableTest, SaveWritesOnlyTheChangedRecordsInRuns) {
  const struct {
    const char* what;
    FaultKind fault;
    long fail_at;  // 0: no fault, the writes recorded instead
  } cases[] = {{"no failure", FaultKind::Write, 0},
               {"the first run fails", FaultKind::Write, 1},
               {"the second run fails", FaultKind::Write, 2},
               {"the first run is cut short", FaultKind::ShortWrite, 1}};
  set_error_box_observer([](const std::string& text) { boxes_shown.push_back(text); });
  for (const auto& c : cases) {
    write_standard_files();  // quantity record r: good = r % 10
    write_catalog("TALHNDH.TOT", {{.name = "1990 Score", .nocard1 = 10}}, false);
    segment(0, "1", 1, 1, 10);
    ASSERT_EQ(check_work_file(), 0);
    for (int i = 1; i <= 10; ++i)
      card_table[i] = CardEntry{10 * i, {static_cast<int8_t>(i % 10), 0, 0, 0, 0}, ""};
    for (int i : {1, 2, 3, 7}) card_table[i].quantity[4] = 1;  // a mint copy more
    const std::string before = read_text_file("HKCARDS.DBF");
    boxes_shown.clear();
    quantity_writes.clear();
    if (c.fail_at > 0) {
      push_script(session_.fe(), "Enter");
      FaultPlan plan(c.fault, c.fail_at);
      save_set_cards();
      EXPECT_TRUE(plan.fired()) << c.what;
      ASSERT_EQ(boxes_shown.size(), 1u) << c.what;
      EXPECT_EQ(session_->keys_left(), 0u) << c.what;
    } else {
      FileOps ops = system_file_ops();
      ops.pwrite = recording_pwrite;
      set_file_ops(ops);
      save_set_cards();
      reset_file_ops();
      EXPECT_EQ(quantity_writes, (std::vector<std::pair<int, int>>{{1, 3}, {7, 1}, {10, 1}}));
      EXPECT_EQ(card_table_io.records_written, 5 + 1);
      EXPECT_TRUE(boxes_shown.empty());
    }
    const std::string after = read_text_file("HKCARDS.DBF");
    ASSERT_EQ(after.size(), before.size()) << c.what;
    std::vector<Counts5> q = read_quantities("HKCARDS.DBF");
    for (int r = 1; r <= 40; ++r) {
      const bool changed = r == 1 || r == 2 || r == 3 || r == 7;
      EXPECT_EQ(q[static_cast<std::size_t>(r - 1)], (Counts5{r % 10, 0, 0, 0, changed ? 1 : 0}))
          << c.what << r;
      const std::size_t at = 193 + 6 * static_cast<std::size_t>(r - 1);
      if (!changed && r != 10) {
        EXPECT_EQ(after.substr(at, 6), before.substr(at, 6)) << c.what << r;
      }
    }
    EXPECT_EQ(read_column("TALHNDH.TOT", "TOTALCARDS"), (std::vector<double>{45 + 4}));
  }
  set_error_box_observer(nullptr);
}

// Below the screens, a quantity record outside the checked set is never
// written, whatever asks for it.
TEST_F(CardTableTest, QuantityWritesStayInsideTheCheckedSet) {
  write_standard_files();
  const std::string before = read_text_file("HKCARDS.DBF");
  segment(0, "1", 1, 3, 2);
  ASSERT_EQ(check_work_file(), 0);
  ASSERT_GE(tbl_open("HKCARDS.DBF"), 0);
  push_script(session_.fe(), "Enter Enter Enter Enter Enter");
  for (int32_t r : {0, -1, 2, 5, 41}) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(fld_ref("GOOD"), 9.0), 0);
    EXPECT_NE(store_quantity_record(r), 0) << r;
  }
  tbl_close();
  EXPECT_EQ(read_text_file("HKCARDS.DBF"), before);
  EXPECT_EQ(session_->keys_left(), 0u);  // each refusal was shown and waited for its key
}

TEST_F(CardTableTest, SetMissingFromTheCatalogueEndsTheRun) {
  write_standard_files();
  write_catalog("TALHNDH.TOT", {{.name = "1990 Sco"}, {.name = "1990 Scores"}}, false);  // no exact name
  segment(0, "1", 1, 1, 1);
  ASSERT_EQ(check_work_file(), 0);
  push_script(session_.fe(), "Enter");
  try {
    save_set_cards();
    FAIL() << "saved without a catalogue record";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, -1);
  }
}

// With the data drive elsewhere the quantities and totals go there; the value
// and name tables stay in the program directory.
TEST_F(CardTableTest, DataDriveFilesAreUsed) {
  fs::create_directories("dosdevices/d:");
  settings.DATADIR = "D";
  write_standard_files("D:HKCARDS.DBF");
  write_quantities("HKCARDS.DBF", std::vector<Counts5>(40, Counts5{9, 9, 9, 9, 9}));
  write_catalog("D:TALHNDH.TOT", {{.name = "1990 Score", .beg1 = 3, .begcrd1 = 3, .nocard1 = 2}}, false);
  write_catalog("TALHNDH.TOT", {{.name = "1990 Score", .beg1 = 3, .begcrd1 = 3, .nocard1 = 2}}, false);
  segment(0, "1", 3, 3, 2);
  ASSERT_EQ(load_set_cards(), 0);
  EXPECT_EQ(card_table[1].quantity[0], 3);
  EXPECT_EQ(card_table[2].quantity[0], 4);
  close_progress_window();
  card_table[1].quantity[4] = 1;
  save_set_cards();
  EXPECT_EQ(read_quantities("D:HKCARDS.DBF")[2], (Counts5{3, 0, 0, 0, 1}));
  EXPECT_EQ(read_column("D:TALHNDH.TOT", "TOTALCARDS"), (std::vector<double>{3 + 4 + 1}));
  EXPECT_EQ(read_column("TALHNDH.TOT", "TOTALCARDS"), (std::vector<double>{0}));
  EXPECT_EQ(read_quantities("HKCARDS.DBF")[2], (Counts5{9, 9, 9, 9, 9}));
}

// The complete-sets entry reads its own tables and first carries the old
// complete-set counts over.
TEST_F(CardTableTest, CompleteSetsUseTheirOwnTablesAfterTheRebuild) {
  write_standard_files();
  write_values("HKVALC.DBF", {{2, 5000}, {1, 7000}}, true);
  write_names("HKSETS.DBF", {{"1979-80", "O-Pee-Chee"}, {"1990-91", "Pro Set"}});
  write_quantities("HKCARDC.DBF", {{}, {}});
  write_values("HKVALC.OLD", {{1, 0}, {2, 0}}, true);
  write_quantities("HKCARDC.OLD", {{0, 0, 0, 0, 1}, {}});
  segment(0, "C", 1, 1, 2);
  ASSERT_EQ(load_set_cards(), 0);
  EXPECT_EQ(name_of(1), "1990-91 Pro Set");
  EXPECT_EQ(name_of(2), "1979-80 O-Pee-Chee");
  EXPECT_EQ(card_table[1].base_value, 5000);
  EXPECT_EQ(card_table[2].quantity[4], 1);  // set 1 moved to record 2
  EXPECT_FALSE(fs::exists("HKCARDC.OLD"));
  EXPECT_EQ(read_quantities("HKCARDC.DBF").size(), 5u);  // padded to CARDCSIZE
}

}  // namespace
