// Changing the printer, the data drive and the form-feed setting.
#include "core/config_menu.h"

#include "core/instance_lock.h"
#include "core/main_menu.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "lock_holder.h"
#include "program_fixture.h"
#include "screens/install_screens.h"

namespace {

class ConfigTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    install_screens();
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
      {"Enter Enter", "LPT1"},       {"Enter Down Down Down Enter", "COM1"},
      {"Enter Up Enter", "SCRN"},                                 // " SCREEN " holds SCRN
      {"Enter Up Up Enter", "FILE"}, {"Enter Down Esc", "FILE"},  // Esc changes nothing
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
  // Drives that are there: the question about a drive that is not ready stays away.
  std::filesystem::create_directories("dosdevices/d:");
  std::filesystem::create_directories("dosdevices/a:");
  const struct {
    const char* keys;
    const char* drive;
  } cases[] = {
      {"Down Enter d Esc", "D"},  // lower case is raised, Esc keeps the letter
      {"Down Enter Enter", "D"},  // Enter without typing keeps the old letter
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

// A letter with no drive behind it would make every later screen wait for
// files that cannot come: it is kept only when the collector says so.
TEST_F(ConfigTest, ADriveThatIsNotReadyIsKeptOnlyWhenConfirmed) {
  const struct {
    const char* keys;
    const char* drive;
  } cases[] = {
      {"Down Enter q Enter Enter", "Q"},             // Yes
      {"Down Enter r Enter Down Enter Enter", "Q"},  // No: the field again, Enter keeps the letter
      {"Down Enter r Enter Esc Esc", "Q"},           // Esc is No as well
      {"Down Enter Enter", "Q"},                     // the drive already chosen is not asked about
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(run(c.keys)) << c.keys;
    EXPECT_EQ(settings.DATADIR, c.drive) << c.keys;
  }
  EXPECT_FALSE(run("Down Enter z Enter"));
  EXPECT_NE(session_->screen_text().find("Drive Z: is not ready.  Keep it?"), std::string::npos)
      << session_->screen_text();
}

// The data drive changes only once the new collection's lock is held, and the
// old collection's lock goes only then; a collection another copy works on is
// refused with that copy's process id, and the drive stays as it was.
TEST_F(ConfigTest, ChangingTheDataDriveTakesTheNewCollectionsLockFirst) {
  namespace fs = std::filesystem;
  fs::create_directories("collection D");
  fs::create_directories("collection E");
  fs::create_directories("dosdevices");
  fs::create_directory_symlink("../collection D", "dosdevices/d:");
  fs::create_directory_symlink("../collection E", "dosdevices/e:");
  const std::string lock_d = "collection D/TALHND.LCK", lock_e = "collection E/TALHND.LCK";

  EXPECT_TRUE(run("Down Enter d Enter"));
  EXPECT_EQ(settings.DATADIR, "D");
  EXPECT_EQ(lock_seen_from_outside(lock_d), ::getpid());
  // F is another name for D's folder: one collection, whose lock stays held
  // through the change (a lock file closed under its second name would lose it).
  fs::create_directory_symlink(fs::absolute("collection D"), "dosdevices/f:");
  EXPECT_TRUE(run("Down Enter f Enter"));
  EXPECT_EQ(lock_seen_from_outside(lock_d), ::getpid());
  EXPECT_TRUE(run("Down Enter d Enter"));
  EXPECT_EQ(lock_seen_from_outside(lock_d), ::getpid());

  LockHolder other(lock_e);
  ASSERT_GT(other.pid(), 0);
  EXPECT_FALSE(run("Down Enter e Enter"));  // stops at the message
  EXPECT_NE(session_->screen_text().find("The collection on drive E: is in use by process " +
                                         std::to_string(other.pid()) + "."),
            std::string::npos)
      << session_->screen_text();
  EXPECT_TRUE(run("Down Enter e Enter Enter"));
  EXPECT_EQ(settings.DATADIR, "D");
  EXPECT_EQ(lock_seen_from_outside(lock_d), ::getpid());

  other.stop();
  EXPECT_TRUE(run("Down Enter e Enter"));
  EXPECT_EQ(settings.DATADIR, "E");
  EXPECT_EQ(lock_seen_from_outside(lock_e), ::getpid());
  EXPECT_EQ(lock_seen_from_outside(lock_d), 0);  // let go
  // Back to C, the program directory: its lock is the program's own and stays.
  EXPECT_TRUE(run("Down Enter c Enter"));
  EXPECT_EQ(lock_seen_from_outside(lock_e), 0);
  EXPECT_EQ(lock_seen_from_outside("TALHND.LCK"), ::getpid());
  release_instance_locks();
}

// A data drive that was not ready when chosen may come later, linked to a
// collection another copy works on: the next screen is not run on it.
TEST_F(ConfigTest, AScreenIsNotRunOnACollectionAnotherCopyHolds) {
  namespace fs = std::filesystem;
  EXPECT_TRUE(run("Down Enter q Enter Enter"));
  fs::create_directories("elsewhere");
  LockHolder other("elsewhere/TALHND.LCK");
  ASSERT_GT(other.pid(), 0);
  fs::create_directories("dosdevices");
  fs::create_directory_symlink("../elsewhere", "dosdevices/q:");

  static int runs;
  runs = 0;
  set_menu_action(2, [] { ++runs; });
  push_script(session_.fe(), "Down Enter");
  std::string screen;
  try {
    main_menu();
  } catch (const ScriptExhausted& e) {
    screen = e.screen_text();
  }
  EXPECT_NE(
      screen.find("The collection on drive Q: is in use by process " + std::to_string(other.pid()) + "."),
      std::string::npos)
      << screen;
  EXPECT_EQ(runs, 0);

  other.stop();
  push_script(session_.fe(), "Down Enter");
  try {
    main_menu();
  } catch (const ScriptExhausted&) {}
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(lock_seen_from_outside("elsewhere/TALHND.LCK"), ::getpid());
  set_menu_action(2, nullptr);
  release_instance_locks();
}

}  // namespace
