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
      {1, "TALHNDB", "1991 TALLYHOUND BASEBALL EDITION", 23, 4 | 24, 4 | 120},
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

TEST(Editions, UnknownNumberLeavesTheEditionAlone) {
  select_edition(2);
  select_edition(7);
  EXPECT_EQ(current_edition().number, 2);
  select_edition(3);
  EXPECT_EQ(current_edition().number, 3);
}

}  // namespace
