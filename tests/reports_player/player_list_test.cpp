// The player list on the fixture edition: pages of twenty ending at the last
// player, the highlight's wrap, marks kept in the table, F4, and the search.
#include "reports/player_reports.h"

#include "player_fixture.h"

using namespace player_fixture;

namespace {

// The list's text area starts at screen row 2, column 43: marks at column 45,
// names at column 48.
constexpr int kTop = 2, kMarkCol = 45, kNameCol = 48;

std::string name_at(const std::vector<std::string>& screen, int row) {
  std::string s = screen[static_cast<std::size_t>(kTop + row)].substr(kNameCol, 28);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}
char mark_at(const std::vector<std::string>& screen, int row) {
  return screen[static_cast<std::size_t>(kTop + row)][kMarkCol];
}
std::string shown(int record) {
  return names()[static_cast<std::size_t>(record - 1)].first + " " +
         kLastNames[static_cast<std::size_t>(record - 1)];
}

// Records, at every key read, the list row whose name is highlighted.
class ListFrontEnd : public PacedFrontEnd {
 public:
  std::vector<int> highlighted;
  int read_key() override {
    int row = -1;
    for (int r = 0; r < 20; ++r)
      if (attr_at(kTop + r, kNameCol) == highlight_colour) row = r;
    highlighted.push_back(row);
    return PacedFrontEnd::read_key();
  }
};

class PlayerListTest : public PlayerDirTest {
 protected:
  void SetUp() override {
    PlayerDirTest::SetUp();
    set_front_end(&list_fe_);
    wn_startup();
  }
  // Runs the list with `script`; the screens as each key was read.
  const std::vector<std::vector<std::string>>& run(const std::string& script) {
    list_fe_.snapshots.clear();
    list_fe_.highlighted.clear();
    push_script(list_fe_, script);
    try {
      select_players();
    } catch (const ScriptExhausted& e) {
      ADD_FAILURE() << script << "\n" << e.screen_text();
    }
    return list_fe_.snapshots;
  }
  ListFrontEnd list_fe_;
};

TEST_F(PlayerListTest, PagesOfTwentyEndAtTheLastPlayer) {
  const auto& s = run("PgDn PgDn PgDn PgUp PgUp PgUp F3");
  ASSERT_EQ(s.size(), 7u);
  struct Page {
    int snapshot, first_record, rows;
  };
  // The third Page Down finds no player 20 further on and keeps the last
  // page; Page Up never goes above the first.
  for (const Page& p : std::vector<Page>{
           {0, 1, 20}, {1, 21, 20}, {2, 41, 5}, {3, 41, 5}, {4, 21, 20}, {5, 1, 20}, {6, 1, 20}}) {
    const auto& screen = s[static_cast<std::size_t>(p.snapshot)];
    for (int r = 0; r < p.rows; ++r)
      EXPECT_EQ(name_at(screen, r), shown(p.first_record + r)) << p.snapshot << " row " << r;
    for (int r = p.rows; r < 20; ++r) EXPECT_EQ(name_at(screen, r), "") << p.snapshot << " row " << r;
  }
  // Neither the duplicate record nor the next non-player is ever listed.
  for (const auto& screen : s)
    for (const auto& row : screen) EXPECT_EQ(row.find("CHECKLIST"), std::string::npos);
  EXPECT_FALSE(report_channel.abandoned);
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(PlayerListTest, HighlightWrapsWithinTheFilledRows) {
  struct Case {
    std::string script;
    int row;  // highlighted when F3 is read
  };
  const std::vector<Case> cases = {
      {"Down Down", 2},
      {"Enter", 1},
      {"Up", 19},
      {"Up Down", 0},
      // On the last page, of five players.
      {"PgDn PgDn Up", 4},
      {"PgDn PgDn Down Down Down Down Down", 0},
      // A page change puts the highlight back on the first row.
      {"Down Down PgDn", 0},
  };
  for (const Case& c : cases) {
    run(c.script + " F3");
    ASSERT_FALSE(list_fe_.highlighted.empty());
    EXPECT_EQ(list_fe_.highlighted.back(), c.row) << c.script;
  }
}

TEST_F(PlayerListTest, MarksSurviveEscAndARestartAndF4ClearsThem) {
  // Mark rows 1 and 3 of page 1 and row 0 of page 3, then leave with Esc.
  run("Down Space Down Down Space PgDn PgDn Space Esc");
  EXPECT_TRUE(report_channel.abandoned);
  EXPECT_EQ(marks(), marks_of({2, 4, 41}));
  // Space twice takes a mark back.
  run("Space Space F3");
  EXPECT_EQ(marks(), marks_of({2, 4, 41}));
  EXPECT_FALSE(report_channel.abandoned);
  // A new visit shows the stored marks.
  const auto& s = run("PgDn PgDn F3");
  EXPECT_EQ(mark_at(s[0], 1), 'X');
  EXPECT_EQ(mark_at(s[0], 2), ' ');
  EXPECT_EQ(mark_at(s[0], 3), 'X');
  EXPECT_EQ(mark_at(s[2], 0), 'X');
  // F4 clears every player's mark, on every page, and shows page 1 again.
  const auto& after = run("PgDn PgDn F4 F3");
  EXPECT_EQ(marks(), marks_of({}));
  EXPECT_EQ(name_at(after[3], 0), shown(1));
  EXPECT_EQ(mark_at(after[3], 1), ' ');
}

TEST_F(PlayerListTest, OtherKeysRingTheBell) {
  run("x F1 Del F3");
  EXPECT_EQ(list_fe_.bells(), 3);
  EXPECT_EQ(marks(), marks_of({}));
}

TEST_F(PlayerListTest, SearchPutsTheFoundPlayerOnTop) {
  struct Case {
    std::string typed;
    int record;
  };
  const std::vector<Case> cases = {
      {"GRE", 13},      // a prefix: GRETZKY
      {"gre", 13},      // typed in lower case
      {"LEMIEUX", 20},  // the whole name
      {"LEMJ", 21},     // between LEMIEUX and LINDROS: the next name
      {"ZZ", 1},        // beyond every last name: the first player
      {"", 1},          // nothing typed
  };
  for (const Case& c : cases) {
    std::string script = "F2";
    for (char ch : c.typed) script += std::string(" ") + ch;
    const auto& s = run(script + " Enter F3");
    const auto& screen = s.back();
    EXPECT_EQ(name_at(screen, 0), shown(c.record)) << c.typed;
    const int rows = std::min(20, kPlayers - c.record + 1);
    EXPECT_EQ(name_at(screen, rows - 1), shown(c.record + rows - 1)) << c.typed;
    if (rows < 20) {
      EXPECT_EQ(name_at(screen, rows), "") << c.typed;
    }
  }
}

// Search stores the page's marks first; the search window is gone afterwards.
TEST_F(PlayerListTest, SearchKeepsTheMarksOfThePageItLeaves) {
  const auto& s = run("Space F2 S A K Enter Space F3");
  EXPECT_EQ(name_at(s.back(), 0), shown(35));
  EXPECT_EQ(marks(), marks_of({1, 35}));
  for (const auto& row : s.back()) EXPECT_EQ(row.find("Enter beginning"), std::string::npos);
}

// A table without other records after its players: the last page ends at the
// table's end, and Page Down stays there.
TEST_F(PlayerListTest, PlayersUpToTheLastRecord) {
  ASSERT_GE(tbl_open(player_table_name()), 0);
  ASSERT_EQ(tbl_remove_range(kPlayers + 1, kPlayers + 2), 0);
  tbl_close();
  const auto& s = run("PgDn PgDn PgDn Space F2 Z Z Enter F3");
  EXPECT_EQ(name_at(s[3], 4), shown(45));
  EXPECT_EQ(name_at(s[3], 5), "");
  EXPECT_EQ(name_at(s.back(), 0), shown(1));
  EXPECT_EQ(marks(), marks_of({41}).substr(0, kPlayers));
}

}  // namespace
