// A data drive with nothing behind it (a mistyped letter, a drive taken
// away) never traps the collector: the wait for its files offers, on the
// status line and behind Esc, the way back to the main menu or to drive C,
// and the main screen is whole again afterwards. While typed counts are held
// only in memory the wait offers no way out that would lose them.
#include <functional>
#include <map>

#include "core/instance_lock.h"
#include "core/main_menu.h"
#include "program_run.h"

namespace {

// Records the screen at every key the program waits for, and runs an action
// of the test just before the n-th key (from 0) is given.
class TrapFrontEnd : public ScriptedFrontEnd {
 public:
  std::vector<std::string> screens;
  std::map<std::size_t, std::function<void()>> before_key;
  int read_key() override {
    const std::size_t n = screens.size();
    screens.push_back(screen_text());
    if (auto it = before_key.find(n); it != before_key.end()) it->second();
    return ScriptedFrontEnd::read_key();
  }
  bool key_waiting() override { return false; }
  bool ever_showed(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

class DataDriveTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    back_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("th_trap_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dosdevices");
    std::string why;
    ASSERT_TRUE(make_sample(dir_.string(), 1, true, &why)) << why;
    std::ofstream(dir_ / "TALHNDH.EXE") << "MZ";
    std::ofstream(dir_ / "TALHND.EXE") << "MZ";
    fs::current_path(dir_);
    previous_ = front_end();
    set_front_end(&fe_);
    wn_startup();
    select_edition(3);
    set_exit_hook([](int status) { throw ProgramEnd{"exit " + std::to_string(status)}; });
    set_replace_hook([](const std::string&) { throw ProgramEnd{"control"}; });
  }
  void TearDown() override {
    tbl_close_all();
    release_instance_locks();
    set_exit_hook(nullptr);
    set_replace_hook(nullptr);
    wn_startup();
    set_front_end(previous_);
    std::filesystem::current_path(back_);
    std::filesystem::remove_all(dir_);
  }
  void set_data_drive(const std::string& letter) {
    ASSERT_GE(tbl_open(user_config_name()), 0);
    tbl_go(1);
    EXPECT_EQ(fld_replace(fld_ref("DATADIR"), letter), 0);
    ASSERT_EQ(tbl_write(1), 0);
    tbl_close();
  }
  // The program from start-up with `keys`; how it ended.
  std::string run(const std::string& keys) {
    push_script(fe_, keys);
    std::string program = (dir_ / "TALHNDH.EXE").string();
    char* args[] = {program.data(), nullptr};
    try {
      start_up(1, args);
      install_screens();
      main_menu();
    } catch (const ProgramEnd& e) {
      return e.how;
    } catch (const ScriptExhausted&) {
      return "keys";
    }
    return "menu returned";
  }
  // The first quantity record of the current work file, by its five counts.
  std::string first_card_counts() {
    tbl_close_all();
    const std::string name = "HKCARDS.DBF";
    if (tbl_open(name) < 0) return "cannot open";
    tbl_go(static_cast<int32_t>(settings.work.BEG_CARDS[0]));
    std::string s;
    for (const char* f : {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"})
      s += fld_str(fld_ref(f)) + "|";
    tbl_close();
    return s;
  }

  std::filesystem::path back_, dir_;
  TrapFrontEnd fe_;
  FrontEnd* previous_ = nullptr;
};

const char kNotReady[] = "Disk Error on Drive Q: Drive not ready.";
const char kWayOutHint[] = "Any key-Try again       Esc-Return to the main menu or use drive C";

TEST_F(DataDriveTrapTest, AWaitForADriveThatIsNotThereCanBeLeft) {
  set_data_drive("Q");  // no drive Q
  // Full-screen entry waits for Q's quantity table: a retry, then Esc and
  // back to the main menu.
  EXPECT_EQ(run("Down Enter Enter Esc Down Enter"), "keys");
  ASSERT_GE(fe_.screens.size(), 6u);
  const std::string& main_menu_screen = fe_.screens[0];
  for (std::size_t k : {2u, 3u}) {
    EXPECT_NE(fe_.screens[k].find(kNotReady), std::string::npos) << fe_.screens[k];
    EXPECT_NE(fe_.screens[k].find(kWayOutHint), std::string::npos) << fe_.screens[k];
  }
  EXPECT_NE(fe_.screens[4].find("Stop Waiting?"), std::string::npos) << fe_.screens[4];
  EXPECT_NE(fe_.screens[4].find("Use Data Drive C"), std::string::npos);
  // The main screen exactly as before the choice: no window of the screen left.
  EXPECT_EQ(fe_.screens.back(), main_menu_screen);
  EXPECT_EQ(settings.DATADIR, "Q");
  tbl_close_all();
  release_instance_locks();

  // Drive C instead: the data drive changes and the entry screen then works.
  fe_.screens.clear();
  const std::string before = first_card_counts();
  EXPECT_EQ(run("Down Enter Esc Down Down Enter Down Enter g Esc"), "keys");
  EXPECT_EQ(settings.DATADIR, "C");
  EXPECT_TRUE(fe_.ever_showed("F1-Help"));  // the entry screen ran
  EXPECT_EQ(fe_.screens.back(), fe_.screens[0]);
  EXPECT_NE(first_card_counts(), before);  // and its save reached drive C
}

TEST_F(DataDriveTrapTest, CountsHeldInMemoryAreNeverLeftBehind) {
  namespace fs = std::filesystem;
  // Drive D is the program directory under another name; it goes away while
  // the entry screen holds a typed count, and comes back after two tries.
  fs::create_directory_symlink("..", "dosdevices/d:");
  set_data_drive("D");
  const std::string before = first_card_counts();
  fe_.before_key[3] = [] { fs::remove("dosdevices/d:"); };  // the Esc that saves
  fe_.before_key[5] = [] { fs::create_directory_symlink("..", "dosdevices/d:"); };
  EXPECT_EQ(run("Down Enter g Esc Esc Enter"), "keys");
  ASSERT_GE(fe_.screens.size(), 7u);
  for (std::size_t k : {4u, 5u}) {
    EXPECT_NE(fe_.screens[k].find("Disk Error on Drive D: Drive not ready."), std::string::npos)
        << fe_.screens[k];
    EXPECT_NE(fe_.screens[k].find("Any key-Try again"), std::string::npos);
    EXPECT_EQ(fe_.screens[k].find("Esc-Return"), std::string::npos) << "a way out that would lose the count";
  }
  EXPECT_FALSE(fe_.ever_showed("Stop Waiting?"));
  EXPECT_EQ(fe_.screens.back(), fe_.screens[0]);  // the main menu again
  EXPECT_NE(first_card_counts(), before);
}

}  // namespace
