// The main screen, the main menu and its keys, as the user sees them.
#include "core/main_screen.h"
#include "core/main_menu.h"
#include "core/start_up.h"
#include "program_fixture.h"
#include "screens/install_screens.h"

namespace {

class MainScreenTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    install_screens();
  }
  // Starts the program and runs the main menu until the scripted keys run out.
  void run_menu(const std::string& keys) {
    push_script(session_.fe(), keys);
    wn_startup();
    start_up(1, argv());
    try {
      main_menu();
    } catch (const ScriptExhausted&) {}
  }
  std::string row(int r, int col = 0, int count = 80) { return session_->text(r, col, count); }
  ScriptedSession session_;
};

TEST_F(MainScreenTest, TitleLineAndWorkFileBox) {
  write_configs();
  run_menu("");
  // Title box: text row 1 is screen row 2; its text area starts at column 1.
  EXPECT_EQ(row(2, 1 + 24, 30), "1991 TALLYHOUND HOCKEY EDITION");
  EXPECT_EQ(session_->attr_at(2, 25), 31);
  EXPECT_EQ(row(7 + 1, 51 + 4, 18), "Current Work File:");
  EXPECT_EQ(session_->char_at(0, 0), 218);    // border of the title box
  EXPECT_EQ(session_->attr_at(0, 0), 29);     // border colour: magenta OR 24
  EXPECT_EQ(session_->char_at(23, 40), 176);  // shaded background
  EXPECT_EQ(session_->attr_at(23, 40), 1);
  EXPECT_EQ(session_->attr_at(24, 0), 7);  // status line
  EXPECT_NE(row(24).find("TALLYHOUND"), std::string::npos);
}

TEST_F(MainScreenTest, TitleColumnsOfEveryEdition) {
  const struct {
    int edition;
    const char* text;
    int column;
  } cases[] = {{1, "1991 TALLYHOUND BASEBALL EDITION", 23},
               {2, "1991 TALLYHOUND FOOTBALL EDITION", 23},
               {3, "1991 TALLYHOUND HOCKEY EDITION", 24},
               {4, "1991 TALLYHOUND BASKETBALL EDITION", 22}};
  for (const auto& c : cases) {
    int column = -1;
    EXPECT_EQ(title_line(c.edition, 1991, &column), c.text);
    EXPECT_EQ(column, c.column);
  }
  EXPECT_EQ(title_line(5, 1991, nullptr), "");
}

TEST_F(MainScreenTest, WorkFileNameIsCentred) {
  const struct {
    const char* name;
    int column;  // in the box's text area
  } cases[] = {{"ABCDE", 10}, {"12345678901234567890", 3}, {"X", 12}};
  for (const auto& c : cases) {
    Record ed = default_edition_config();
    ed["FILENAME"] = c.name;
    write_configs(default_user_config(), ed);
    run_menu("");
    std::string name = c.name;
    EXPECT_EQ(row(8 + 1, 51 + c.column, static_cast<int>(name.size())), name) << c.name;
    EXPECT_EQ(session_->char_at(9, 51 + c.column - 1), ' ') << c.name;
  }
}

// Which main-menu entry holds the bar: the menu's text rows are screen rows 8..16,
// its items start at screen column 5.
int highlighted_entry(ScriptedSession& s) {
  int found = 0;
  for (int i = 1; i <= 9; ++i)
    if (s->attr_at(7 + i, 3 + 2) == 117) found = found ? -1 : i;
  return found;
}

TEST_F(MainScreenTest, MenuKeysMoveTheBarAndWrapAround) {
  const struct {
    const char* keys;
    int entry;
  } cases[] = {
      {"", 1},
      {"Up", 9},       // before the first is the last
      {"Up Down", 1},  // after the last is the first
      {"Down Down", 3},
      {"Right Space", 3},          // Right and Space move down
      {"Down Down Backspace", 2},  // Backspace, Del and Left move up
      {"Down Down Del Left", 1},
      {"Down a Z 1 Home End PgDn F1", 2},  // other keys do nothing
      {"Down Down Esc", 1},                // Esc shows the menu again from its first entry
  };
  for (const auto& c : cases) {
    write_configs();
    run_menu(c.keys);
    EXPECT_EQ(highlighted_entry(session_), c.entry) << c.keys << "\n" << session_->screen_text();
  }
  EXPECT_EQ(row(8, 5, 26), " Change Current Work File ");
  EXPECT_EQ(row(16, 5, 25), " Exit To Control Program ");
}

// A new screen is one more row of the table: the window grows by a row, the
// bar wraps to the new last entry, and Enter runs it.
TEST_F(MainScreenTest, MenuIsBuiltFromItsTable) {
  write_configs();
  std::vector<MainMenuEntry> entries;
  for (int code = 1; code <= main_menu_size(); ++code) entries.push_back(*main_menu_entry(code));
  static int runs;
  runs = 0;
  entries.push_back({" Tenth Screen ", [] { ++runs; }});
  install_main_menu(entries);
  run_menu("Up Enter");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(row(16, 5, 25), " Exit To Control Program ");
  EXPECT_EQ(row(17, 5, 14), " Tenth Screen ");
  EXPECT_EQ(session_->char_at(18, 2), 179);  // the bottom border moved down a row
  EXPECT_EQ(session_->char_at(19, 2), 192);
  install_screens();
}

TEST_F(MainScreenTest, InstalledScreenRunsAndWorkFileNameIsRedrawn) {
  write_configs();
  static int calls;
  calls = 0;
  set_menu_action(1, [] {
    ++calls;
    settings.work.FILENAME = "1990-91 Pro Set";
  });
  run_menu("Enter");
  set_menu_action(1, nullptr);
  EXPECT_EQ(calls, 1);
  std::string line = row(9, 51, 26);
  EXPECT_EQ(line, "     1990-91 Pro Set      ");
}

// A menu never shows the hardware cursor, even after an entry field (the
// data drive's) left it on; the field itself shows it.
TEST_F(MainScreenTest, MenusHideTheCursorAfterAField) {
  const struct {
    const char* keys;
    bool visible;
  } cases[] = {
      {"", false},
      {"Up Up Enter Down Enter", true},                 // the data-drive field is open
      {"Up Up Enter Down Enter d Enter Enter", false},  // kept although not ready; back in the main menu
      {"Up Up Enter Down Enter Enter Down", false},     // the bar moved after it
  };
  for (const auto& c : cases) {
    write_configs();
    run_menu(c.keys);
    EXPECT_NE(session_->screen_text().find(c.visible ? " Data drive: " : " Exit To Control Program "),
              std::string::npos)
        << c.keys << "\n"
        << session_->screen_text();
    EXPECT_EQ(session_->cursor_visible(), c.visible) << c.keys;
  }
}

}  // namespace
