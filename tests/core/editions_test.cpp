// Every edition is the same program with its own constants: names, title and colours.
#include "core/main_menu.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "program_fixture.h"

namespace {

class EditionTest : public ProgramDirTest {
 protected:
  void TearDown() override {
    select_edition(3);
    ProgramDirTest::TearDown();
  }
  ScriptedSession session_;
};

TEST_F(EditionTest, TitleColoursAndFilesFollowTheEditionNumber) {
  const struct {
    int number;
    const char* program;
    const char* title;
    int column;
    uint8_t border, highlight;
  } cases[] = {
      {1, "TALHNDB", "1991 TALLYHOUND BASEBALL EDITION", 23, 1 | 24, 1 | 120},
      {2, "TALHNDF", "1991 TALLYHOUND FOOTBALL EDITION", 23, 2 | 24, 2 | 120},
      {3, "TALHNDH", "1991 TALLYHOUND HOCKEY EDITION", 24, 5 | 24, 5 | 112},
      {4, "TALHNDK", "1991 TALLYHOUND BASKETBALL EDITION", 22, 6 | 24, 6 | 112},
  };
  for (const auto& c : cases) {
    select_edition(c.number);
    ASSERT_EQ(std::string(current_edition().program_name), c.program);
    touch(std::string(c.program) + ".EXE");
    write_configs();  // the edition's own configuration table
    EXPECT_TRUE(std::filesystem::exists(std::string(c.program) + ".CFG"));
    wn_startup();
    start_up(1, argv());
    std::string title = c.title;
    EXPECT_EQ(session_->text(2, 1 + c.column, static_cast<int>(title.size())), title) << c.number;
    EXPECT_EQ(session_->attr_at(0, 0), c.border) << c.number;
    EXPECT_EQ(highlight_colour, c.highlight) << c.number;
    EXPECT_NE(session_->text(24).find(sport_name(current_edition().sport) + " Edition"), std::string::npos);
  }
}

// The error box, a line marked for deletion (error colour off the bar,
// deleted highlight on it) and a marked set (marked highlight) are told apart
// from ordinary windows and bars only by their colour: no edition may draw its
// screens in one of those three.
TEST(Editions, NoScreenColourIsTheErrorMarkedOrDeletedColour) {
  const struct {
    const char* who;
    int colour, number;
  } cases[] = {
      {"baseball", find_edition(1)->edition_colour, 1},
      {"football", find_edition(2)->edition_colour, 2},
      {"hockey", find_edition(3)->edition_colour, 3},
      {"basketball", find_edition(4)->edition_colour, 4},
  };
  for (const auto& c : cases) {
    set_colours(c.colour, c.number);
    const struct {
      const char* name;
      uint8_t value;
    } screen[] = {{"background", background_colour}, {"window", window_colour},
                  {"border", border_colour},         {"highlight", highlight_colour},
                  {"title", title_colour},           {"status line", status_colour},
                  {"emphasis", emphasis_colour}};
    for (uint8_t reserved : {error_colour, marked_colour, deleted_colour})
      for (const auto& s : screen) EXPECT_NE(s.value, reserved) << c.who << ": " << s.name << " colour";
    // The three stay apart from one another too.
    EXPECT_NE(error_colour, marked_colour);
    EXPECT_NE(error_colour, deleted_colour);
    EXPECT_NE(marked_colour, deleted_colour);
  }
  set_colours(find_edition(3)->edition_colour, 3);
}

TEST(Editions, UnknownNumberLeavesTheEditionAlone) {
  select_edition(2);
  select_edition(7);
  EXPECT_EQ(current_edition().number, 2);
  select_edition(3);
  EXPECT_EQ(current_edition().number, 3);
}

}  // namespace
