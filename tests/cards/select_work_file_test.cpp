// The set list: pages, wrap, bells, orders and the choice, as the user sees them.
#include "cards/select_work_file.h"

#include <cstdio>

#include "card_files_fixture.h"
#include "core/main_menu.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "program_fixture.h"
#include "screens/install_screens.h"

namespace {

// "Set 01" .. "Set NN": set i is of year 1950 + i and made by maker i % 3, so
// order 2 lists them by number, order 1 backwards and order 3 by maker.
std::vector<CatalogRow> numbered_sets(int n) {
  static const char* const makers[] = {"BOWMAN", "O-PEE-CHEE", "TOPPS"};
  std::vector<CatalogRow> rows;
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Set %02d", i);
    CatalogRow c;
    c.name = name;
    c.year = 1950 + i;
    c.maker = makers[i % 3];
    c.beg1 = c.begcrd1 = 10 * i;
    c.nocard1 = i;
    c.firstcard = i;
    rows.push_back(c);
  }
  return rows;
}

class SelectWorkFileTest : public ProgramDirTest {
 protected:
  void start(int sets, int sortorder = 2) {
    Record ed = default_edition_config();
    ed["SORTORDER"] = std::to_string(sortorder);
    ed["FILENAME"] = "Old Set";
    write_configs(default_user_config(), ed);
    write_catalog(catalog_name(), numbered_sets(sets));
    wn_startup();
    start_up(1, argv());
    bells_before_ = session_->bells();
  }
  int bells() { return session_->bells() - bells_before_; }
  // Runs the screen until it leaves (true) or the keys run out (false).
  bool run(const std::string& keys) {
    push_script(session_.fe(), keys);
    try {
      select_work_file();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  // List row r is screen row 7 + r; names start at screen column 4 + 5.
  std::string name_at(int r) {
    std::string s = session_->text(7 + r, 9, 28);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int last_filled_row() {
    int last = -1;
    for (int r = 0; r < 15; ++r)
      if (!name_at(r).empty()) last = r;
    return last;
  }
  int highlighted_row() {
    int found = -1;
    for (int r = 0; r < 15; ++r)
      if (session_->attr_at(7 + r, 9) == 117) found = found < 0 ? r : -2;
    return found;
  }
  ScriptedSession session_;
  int bells_before_ = 0;
};

TEST_F(SelectWorkFileTest, ScreenShowsListHelpAndSortKeys) {
  start(7);
  EXPECT_FALSE(run(""));
  EXPECT_EQ(session_->char_at(6, 3), 218);  // list window border
  EXPECT_EQ(session_->attr_at(6, 3), 29);
  EXPECT_EQ(session_->text(8, 44, 31), "   Select Current Work File    ");
  EXPECT_EQ(session_->char_at(9, 44), 196);
  EXPECT_EQ(session_->text(10, 44, 29), "Highlight the name of the set");
  EXPECT_EQ(session_->text(20, 44, 8), "  order.");
  EXPECT_EQ(session_->text(24, 0, 79),
            "  SORT BY:  F2-Set Year (Descending)   F3-Set Year (Ascending)   F4-Card Type  ");
  EXPECT_EQ(session_->attr_at(24, 0), 7);
  // The work-file box is closed while the list is up.
  EXPECT_EQ(session_->screen_text().find("Current Work File:"), std::string::npos);
}

// Each case: catalogue size, keys, then the page it must show: first name,
// last filled row, highlighted row, bells rung.
TEST_F(SelectWorkFileTest, PagingWrapAndBells) {
  const struct {
    int sets;
    const char* keys;
    const char* first;
    int last_row, row, bells;
  } cases[] = {
      {7, "", "Set 01", 6, 0, 0},
      {7, "Down Down Down Down Down Down", "Set 01", 6, 6, 0},
      {7, "Down Down Down Down Down Down Down", "Set 01", 6, 0, 0},  // wraps to row 0
      {7, "Up", "Set 01", 6, 6, 0},
      {7, "PgDn", "Set 01", 6, 0, 1},
      {7, "Down Down PgUp", "Set 01", 6, 0, 1},
      {7, "PgDn Down", "Set 01", 6, 1, 1},  // a refused page keeps the highlight working
      {15, "", "Set 01", 14, 0, 0},
      {15, "Down Down PgDn", "Set 01", 14, 2, 1},  // unchanged, the bar stays
      {15, "PgDn PgUp", "Set 01", 14, 0, 2},
      {40, "PgDn", "Set 16", 14, 0, 0},
      {40, "Down Down Down PgDn", "Set 16", 14, 0, 0},
      {40, "PgDn PgDn", "Set 31", 9, 0, 0},
      {40, "PgDn PgDn PgDn", "Set 31", 9, 0, 1},
      {40, "PgDn PgDn PgDn PgUp", "Set 16", 14, 0, 1},  // the refused page left the position alone
      {40, "PgDn PgDn Up", "Set 31", 9, 9, 0},
      {40, "PgDn PgUp", "Set 01", 14, 0, 0},
      {40, "PgDn PgDn PgUp PgUp", "Set 01", 14, 0, 0},
      {40, "PgUp", "Set 01", 14, 0, 1},
      {40, "PgDn Down PgUp PgUp", "Set 01", 14, 0, 1},
      {40, "a F1 Del", "Set 01", 14, 0, 3},  // other keys ring the bell
  };
  for (const auto& c : cases) {
    start(c.sets);
    EXPECT_FALSE(run(c.keys));
    SCOPED_TRACE(std::to_string(c.sets) + " sets, keys " + c.keys + "\n" + session_->screen_text());
    EXPECT_EQ(name_at(0), c.first);
    EXPECT_EQ(last_filled_row(), c.last_row);
    EXPECT_EQ(highlighted_row(), c.row);
    EXPECT_EQ(bells(), c.bells);
    tbl_close_all();
  }
}

TEST_F(SelectWorkFileTest, PageShowsConsecutiveSetsInOrder) {
  start(40);
  EXPECT_FALSE(run("PgDn PgDn"));
  for (int r = 0; r <= 9; ++r) {
    char want[16];
    std::snprintf(want, sizeof want, "Set %02d", 31 + r);
    EXPECT_EQ(name_at(r), want);
  }
  EXPECT_EQ(session_->text(7 + 10, 9, 28), std::string(28, ' '));
}

// F2..F4 change the order at once and keep it, even when the user leaves with Esc.
TEST_F(SelectWorkFileTest, OrderKeysChangeSortOrderEvenOnEsc) {
  const struct {
    const char* keys;
    int order;
    const char* first;
    const char* second;
  } cases[] = {
      {"F2", 1, "Set 40", "Set 39"},
      {"F3", 2, "Set 01", "Set 02"},
      {"F4", 3, "Set 03", "Set 06"},  // BOWMAN first, oldest first within a maker
      {"F2 PgDn F3", 2, "Set 01", "Set 02"},
  };
  for (const auto& c : cases) {
    start(40, 1);
    EXPECT_TRUE(run(std::string(c.keys) + " Esc")) << c.keys;
    EXPECT_EQ(settings.SORTORDER, c.order) << c.keys;
    EXPECT_EQ(settings.work.FILENAME, "Old Set");
    EXPECT_EQ(session_->text(9, 51 + 9, 7), "Old Set");  // the work-file box is back
    // The next visit lists the sets in the order last chosen.
    EXPECT_FALSE(run(""));
    EXPECT_EQ(name_at(0), c.first) << c.keys;
    EXPECT_EQ(name_at(1), c.second) << c.keys;
    tbl_close_all();
  }
}

TEST_F(SelectWorkFileTest, OrderOutsideOneToThreeListsNewestFirstAndStays) {
  start(20, 0);
  EXPECT_TRUE(run("Down Esc"));
  EXPECT_EQ(settings.SORTORDER, 0);
  EXPECT_FALSE(run(""));
  EXPECT_EQ(name_at(0), "Set 20");
}

TEST_F(SelectWorkFileTest, EnterCopiesTheChosenSetIntoTheWorkFile) {
  start(40);
  std::vector<CatalogRow> rows = numbered_sets(40);
  EXPECT_TRUE(run("PgDn Down Down Enter"));  // Set 18
  EXPECT_EQ(settings.work.FILENAME, "Set 18");
  EXPECT_EQ(settings.work.FIRSTCARD, 18);
  EXPECT_EQ(settings.work.VALFILE[0], "1");
  EXPECT_EQ(settings.work.VALFILE[1], " ");
  EXPECT_EQ(settings.work.BEG_NO[0], 180);
  EXPECT_EQ(settings.work.BEG_CARDS[0], 180);
  EXPECT_EQ(settings.work.NO_CARDS[0], 18);
  EXPECT_EQ(settings.work.NO_CARDS[1], 0);
  EXPECT_EQ(settings.item_noun, "CARD");
  EXPECT_EQ(settings.SORTORDER, 2);
  // Shown in the work-file box at once; the configuration table keeps the old one.
  EXPECT_EQ(session_->text(9, 51 + 10, 6), "Set 18");
  EXPECT_EQ(read_record(edition_config_name())["FILENAME"].substr(0, 7), "Old Set");
  EXPECT_NE(session_->text(24).find("TALLYHOUND"), std::string::npos);  // banner back
  EXPECT_EQ(tbl_selected(), -1);                                        // catalogue closed
}

TEST_F(SelectWorkFileTest, ChoosingTheCompleteSetsEntryFromTheMainMenu) {
  std::vector<CatalogRow> rows = numbered_sets(5);
  CatalogRow complete;
  complete.name = "Complete Sets";
  complete.year = 1900;  // first when oldest first
  complete.valfil1 = "C";
  complete.nocard1 = 40;
  rows.push_back(complete);
  Record ed = default_edition_config();
  ed["SORTORDER"] = "2";
  write_configs(default_user_config(), ed);
  write_catalog(catalog_name(), rows);
  wn_startup();
  start_up(1, argv());
  install_screens();
  set_menu_action(1, select_work_file);
  push_script(session_.fe(), "Enter Enter");
  EXPECT_THROW(main_menu(), ScriptExhausted);
  EXPECT_EQ(settings.work.FILENAME, "Complete Sets");
  EXPECT_EQ(settings.item_noun, " SET");
  // The menu blanks the old name and centres the new one.
  EXPECT_EQ(session_->text(9, 52, 24), "     Complete Sets      ");
  // Back to a regular set.
  push_script(session_.fe(), "Enter Down Enter");
  EXPECT_THROW(main_menu(), ScriptExhausted);
  EXPECT_EQ(settings.work.FILENAME, "Set 01");
  EXPECT_EQ(settings.item_noun, "CARD");
}

TEST_F(SelectWorkFileTest, MissingIndexIsFatal) {
  start(7);
  std::remove("TALHNDH2.NDX");
  push_script(session_.fe(), "Enter");  // the key the fatal message waits for
  try {
    select_work_file();
    FAIL() << "the screen ran without its index";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
}

}  // namespace
