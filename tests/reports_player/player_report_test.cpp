// The player reports on the fixture edition: exact files for the three kinds
// (a plain player, a DUP player, a player with cards in a second segment),
// the lines that carry the rules, marks after a complete and an abandoned
// run, and the kind menu in front of it all.
#include "reports/player_reports.h"

#include <cctype>
#include <cstdlib>

#include "core/progress.h"
#include "golden.h"
#include "player_fixture.h"

namespace fs = std::filesystem;
using namespace player_fixture;

namespace {

const char* const kGolden[4] = {nullptr, "players_checklist.txt", "players_inventory.txt",
                                "players_missing.txt"};

std::string golden_name(int kind) { return std::string("reports_player/golden/") + kGolden[kind]; }

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// Once the screen shows `needle`, lets `polls` keyboard checks find nothing
// and then answers Esc, as if typed at that moment.
class EscWhenShown : public PacedFrontEnd {
 public:
  std::string needle;
  int polls = 0;
  bool sent = false;
  bool key_waiting() override {
    if (due()) return true;
    return PacedFrontEnd::key_waiting();
  }
  int read_key() override {
    if (due()) {
      sent = true;
      return kKeyEsc;
    }
    return PacedFrontEnd::read_key();
  }

 private:
  bool armed = false;
  bool due() {
    if (sent) return false;
    if (!armed) armed = screen_text().find(needle) != std::string::npos;
    if (!armed) return false;
    return polls-- <= 0;
  }
};

class PlayerReportTest : public PlayerDirTest {
 protected:
  // One run of `kind` for the marked players to REPORT.TXT; its bytes.
  std::string report_file(int kind) {
    report_reset_run();
    fs::remove("REPORT.TXT");
    keys("Enter");  // the file name
    try {
      player_report(kind);
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << e.screen_text();
    }
    return read_bytes("REPORT.TXT");
  }
};

TEST_F(PlayerReportTest, EachKindMatchesTheCheckedInFileAndUnmarksThePrintedPlayers) {
  for (int kind = kPlayerChecklist; kind <= kPlayerMissing; ++kind) {
    set_marks({kBourque, kFrancis, kLemieux});
    std::string bytes = report_file(kind);
    expect_golden(golden_name(kind), bytes);
    EXPECT_EQ(marks(), marks_of({})) << "kind " << kind;
    // Every card line, a long set name's included, ends where the rule under
    // the headings ends: the columns line up.
    const std::vector<std::string> lines = split_lines(bytes);
    std::size_t rule = 0, card_lines = 0;
    for (const auto& l : lines)
      if (l.find("==========") != std::string::npos) rule = l.size();
    for (const auto& l : lines) {
      if (l.size() <= 10 || !std::isdigit(static_cast<unsigned char>(l[10]))) continue;
      ++card_lines;
      EXPECT_EQ(l.size(), rule) << "kind " << kind << ": " << l;
    }
    EXPECT_GE(card_lines, 3u) << "kind " << kind;
  }
  EXPECT_EQ(tbl_selected(), -1);
  EXPECT_EQ(progress_window, nullptr);
  // The quantity table was padded to CARDSSIZE before it was read.
  ASSERT_GE(tbl_open(quantity_name(false)), 0);
  EXPECT_EQ(tbl_reccount(), 60);
  tbl_close();
}

// The lines that show the numbering, the DUP rule, the ranges and the money,
// independent of the checked-in files.
TEST_F(PlayerReportTest, CardsAreNumberedByTheirPositionAndValuedInExactCents) {
  struct Case {
    int player, kind;
    std::vector<std::string> present, absent;
  };
  // A set name is cut to the 24 columns of its heading.
  const std::string cut = long_set_name().substr(0, 24);
  const std::vector<Case> cases = {
      {kBourque,
       kPlayerChecklist,
       {"          1990-91 Alpha               2  1   0   0   0   2        4.88",
        "          1990-91 Alpha               7  0   0   0   0   0        0.00",
        "          " + cut + "  104  0   0   0   1   0        5.23",
        "              GRAND TOTALS                     4 CARDS           10.11"},
       // The third segment of a set whose second segment is empty is not read.
       {"          " + cut + "  136  1   0   0   0   0        1.80"}},
      {kBourque,
       kPlayerInventory,
       {"          1990-91 Alpha               2  1   0   0   0   2        4.88",
        "              GRAND TOTALS                     4 CARDS           10.11"},
       {"          1990-91 Alpha               7  0   0   0   0   0        0.00"}},
      // Half cents of the missing cards round upward only when printed.
      {kBourque,
       kPlayerMissing,
       {"          1990-91 Alpha               7       0.59      0.27      0.05",
        "                                              End of Report           "},
       {}},
      // The second segment's second card follows the first segment's five.
      {kFrancis,
       kPlayerChecklist,
       {"          1991-92 Beta                1  0   0   0   0   0        0.00",
        "          1991-92 Beta                7  0   1   0   0   0        0.36",
        "              GRAND TOTALS                     1 CARDS            0.36"},
       {}},
      // The duplicate record's card is numbered by its SCARDNO (12 from 101).
      {kLemieux,
       kPlayerChecklist,
       {"          1990-91 Alpha               5  0   0   0   0   0        0.00",
        "          " + cut + "  112  0   0   3   0   0        1.05",
        "              GRAND TOTALS                     3 CARDS            1.05"},
       {}},
      {kLemieux,
       kPlayerMissing,
       {"          1990-91 Alpha               5       9.40      4.28      0.72"},
       {cut}},
  };
  for (const Case& c : cases) {
    set_marks({c.player});
    const std::vector<std::string> lines = split_lines(report_file(c.kind));
    for (const auto& l : c.present)
      EXPECT_TRUE(has_line(lines, l)) << "player " << c.player << " kind " << c.kind << ": " << l;
    for (const auto& l : c.absent)
      for (const auto& got : lines)
        EXPECT_EQ(got.find(l), std::string::npos)
            << "player " << c.player << " kind " << c.kind << ": " << got;
  }
}

// A player without DUP gets only his own cards, even when the range he shares
// with a DUP player holds that player's duplicate card.
TEST_F(PlayerReportTest, AnotherPlayersDuplicateCardIsNotHis) {
  set_marks({kBourque});
  const std::string bytes = report_file(kPlayerChecklist);
  EXPECT_EQ(bytes.find(" 112 "), std::string::npos);
  EXPECT_EQ(bytes.find(" 5  0 "), std::string::npos);
  EXPECT_NE(bytes.find("RAY BOURQUE CHECKLIST REPORT"), std::string::npos);
}

TEST_F(PlayerReportTest, EscDuringAPlayerLeavesHimAndTheLaterPlayersMarked) {
  EscWhenShown fe;
  fe.needle = "Printing report for Ron FRANCIS";
  // Past the header, the title and the headings, into the scan of set 2.
  fe.polls = 6;
  set_front_end(&fe);
  wn_startup();
  set_marks({kBourque, kFrancis, kLemieux});
  report_reset_run();
  push_script(fe, "Enter");
  try {
    player_report(kPlayerChecklist);
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  set_front_end(&fe_);
  wn_startup();
  EXPECT_TRUE(fe.sent);
  EXPECT_TRUE(report_channel.abandoned);
  EXPECT_EQ(marks(), marks_of({kFrancis, kLemieux}));
  const std::vector<std::string> lines = split_lines(read_bytes("REPORT.TXT"));
  // Bourque's report is whole; Francis's stops without closing lines; no third.
  int totals = 0, headers = 0;
  for (const auto& l : lines) {
    totals += l.find("GRAND TOTALS") != std::string::npos;
    headers += l == kTestHeader;
  }
  EXPECT_EQ(totals, 1);
  EXPECT_EQ(headers, 2);
  EXPECT_TRUE(has_line(lines, "          1991-92 Beta                1  0   0   0   0   0        0.00"));
  // The scan stopped after the segment in which Esc was typed.
  EXPECT_FALSE(has_line(lines, "          1991-92 Beta                7  0   1   0   0   0        0.36"));
  EXPECT_EQ(read_bytes("REPORT.TXT").find("LEMIEUX"), std::string::npos);
  EXPECT_EQ(tbl_selected(), -1);
}

// Cancel Report at the file question prints nobody and unmarks nobody.
TEST_F(PlayerReportTest, CancelledFileLeavesEveryoneMarked) {
  write_bytes("REPORT.TXT", "old\r\n");
  set_marks({kBourque, kLemieux});
  report_reset_run();
  keys("Enter Down Down Enter");  // file name, then Cancel Report
  try {
    player_report(kPlayerInventory);
  } catch (const ScriptExhausted& e) {
    FAIL() << e.screen_text();
  }
  EXPECT_EQ(read_bytes("REPORT.TXT"), "old\r\n");
  EXPECT_EQ(marks(), marks_of({kBourque, kLemieux}));
}

// A name table whose players run to its last record: the run stops at its end.
TEST_F(PlayerReportTest, PlayersUpToTheLastRecordEndTheRunAtTheTablesEnd) {
  ASSERT_GE(tbl_open(player_table_name()), 0);
  ASSERT_EQ(tbl_remove_range(kPlayers + 1, kPlayers + 2), 0);
  tbl_close();
  set_marks({kPlayers, kLemieux});
  const std::string bytes = report_file(kPlayerChecklist);
  EXPECT_NE(bytes.find("PAT ZHAMNOV CHECKLIST REPORT"), std::string::npos);
  // Without the second record LEMIEUX has only his own card.
  EXPECT_EQ(bytes.find(" 112 "), std::string::npos);
  EXPECT_EQ(marks(), std::string(kPlayers, ' '));
}

// The menu: the kind, the list (F3), the reports, the header back.
TEST_F(PlayerReportTest, MenuRunsTheChosenKindForThePlayersMarkedInTheList) {
  struct Case {
    std::string menu_keys;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"Enter", "RAY BOURQUE CHECKLIST REPORT"},
      {"Down Enter", "RAY BOURQUE INVENTORY REPORT"},
      {"Up Enter", "RAY BOURQUE MISSING CARDS REPORT"},
  };
  for (const Case& c : cases) {
    set_marks({kBourque});
    report_reset_run();
    fs::remove("REPORT.TXT");
    keys(c.menu_keys + " F3 Enter");
    try {
      player_reports_menu();
    } catch (const ScriptExhausted& e) {
      FAIL() << c.menu_keys << "\n" << e.screen_text();
    }
    EXPECT_NE(read_bytes("REPORT.TXT").find(c.title), std::string::npos) << c.menu_keys;
    EXPECT_EQ(marks(), marks_of({})) << c.menu_keys;
    EXPECT_NE(title_box, nullptr);
    close_main_header();
  }
}

TEST_F(PlayerReportTest, EscInTheMenuOrTheListPrintsNothing) {
  for (const std::string script : {"Esc", "Enter Esc"}) {
    set_marks({kBourque});
    report_reset_run();
    keys(script);
    try {
      player_reports_menu();
    } catch (const ScriptExhausted& e) {
      FAIL() << script << "\n" << e.screen_text();
    }
    EXPECT_FALSE(fs::exists("REPORT.TXT")) << script;
    EXPECT_EQ(marks(), marks_of({kBourque})) << script;
    close_main_header();
  }
}

}  // namespace

// With data drive D the counts are those entry keeps on D; the program
// directory's quantity table (another collection) is neither read nor padded.
TEST_F(PlayerReportTest, CountsComeFromTheDataDrivesQuantityTable) {
  fs::create_directories("dosdevices/d:");
  settings.DATADIR = "D";
  ASSERT_NO_FATAL_FAILURE(write_edition(catalog_name('D'), quantity_name('D', false)));
  ASSERT_EQ(tbl_create(quantity_name(false), quantity_file_fields()), 0);
  ASSERT_GE(tbl_open(quantity_name(false)), 0);
  for (int r = 0; r < kValueRecords; ++r) {
    tbl_go(0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(fld_replace(fld_ref(kConditionFields[k]), 9), 0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();
  set_marks({kBourque});
  const std::vector<std::string> lines = split_lines(report_file(kPlayerInventory));
  EXPECT_TRUE(has_line(lines, "          1990-91 Alpha               2  1   0   0   0   2        4.88"));
  EXPECT_TRUE(has_line(lines, "              GRAND TOTALS                     4 CARDS           10.11"));
  for (const auto& l : lines) EXPECT_EQ(l.find("  9   9"), std::string::npos) << l;
  ASSERT_GE(tbl_open(quantity_name('D', false)), 0);
  EXPECT_EQ(tbl_reccount(), 60);
  tbl_close();
  ASSERT_GE(tbl_open(quantity_name(false)), 0);
  EXPECT_EQ(tbl_reccount(), kValueRecords);
  tbl_close();
}
