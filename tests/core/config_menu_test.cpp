// Changing the printer, the data drive and the form-feed setting.
#include "core/config_menu.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "program_fixture.h"

namespace {

class ConfigTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    write_configs();
    wn_startup();
    start_up(1, argv());
  }
  // Runs the configuration menu with keys; true when it returned by itself.
  bool run(const std::string& keys) {
    push_script(session_.fe(), keys);
    try {
      config_menu();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  ScriptedSession session_;
};

TEST_F(ConfigTest, PrinterPortMenuSetsTheDestination) {
  const struct {
    const char* keys;
    const char* printer;
  } cases[] = {
      {"Enter Enter", "LPT1"},
      {"Enter Down Down Down Enter", "COM1"},
      {"Enter Up Enter", "SCRN"},  // " SCREEN " holds SCRN
      {"Enter Up Up Enter", "FILE"},
      {"Enter Down Esc", "FILE"},  // Esc changes nothing
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(run(c.keys)) << c.keys;
    EXPECT_EQ(settings.PRINTER, c.printer) << c.keys;
  }
  // The next visit shows the current selection; the heading and rule are never highlighted.
  EXPECT_FALSE(run("Enter Up"));
  EXPECT_NE(session_->screen_text().find("Current Selection: FILE"), std::string::npos);
  EXPECT_NE(session_->screen_text().find("Select Printer Port"), std::string::npos);
}

TEST_F(ConfigTest, DataDriveTakesOneLetter) {
  const struct {
    const char* keys;
    const char* drive;
  } cases[] = {
      {"Down Enter d Esc", "D"},     // lower case is raised, Esc keeps the letter
      {"Down Enter Enter", "D"},     // Enter without typing keeps the old letter
      {"Down Enter a Tab", "A"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(run(c.keys)) << c.keys;
    EXPECT_EQ(settings.DATADIR, c.drive) << c.keys;
  }
  // Anything but a letter rings the bell and keeps the field open.
  int bells = session_->bells();
  EXPECT_FALSE(run("Down Enter 5 Enter"));
  EXPECT_GT(session_->bells(), bells);
  EXPECT_EQ(settings.DATADIR, "A");
  EXPECT_NE(session_->screen_text().find(" Data drive: "), std::string::npos);
}

TEST_F(ConfigTest, FormfeedMenu) {
  const struct {
    const char* keys;
    const char* ff;
  } cases[] = {
      {"Down Down Enter Down Enter", "N"},
      {"Down Down Enter Esc", "N"},
      {"Down Down Enter Enter", "Y"},  // the bar starts on " Yes "
      {"Esc", "Y"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(run(c.keys)) << c.keys;
    EXPECT_EQ(settings.FF, c.ff) << c.keys;
  }
}

}  // namespace
