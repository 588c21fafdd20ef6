// The control program lists the editions it finds and starts the chosen one.
#include "control/control_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "core/instance_lock.h"
#include "core/main_screen.h"
#include "program_fixture.h"

namespace {

class ControlTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    ::unsetenv(kLastEditionVariable);
  }
  void TearDown() override {
    ::unsetenv(kLastEditionVariable);
    ProgramDirTest::TearDown();
  }
  // Runs the control program; the status it ends with, or -1 with the
  // replacing program's path in started_, or -2 with the screen in screen_
  // when it waits for a key it was not given.
  int run(const std::string& keys) {
    started_.clear();
    push_script(session_.fe(), keys);
    wn_startup();
    try {
      return control_program();
    } catch (const ControlStarted& c) {
      started_ = c.path;
      return -1;
    } catch (const ScriptExhausted& e) {
      screen_ = e.screen_text();
      return -2;
    }
  }
  // The colour the menu shows `label` in (0 when it is not on the screen).
  uint8_t label_colour(const std::string& label) {
    for (int row = 0; row < 25; ++row) {
      std::size_t at = session_->text(row).find(label);
      if (at != std::string::npos) return session_->attr_at(row, static_cast<int>(at));
    }
    return 0;
  }
  ScriptedSession session_;
  std::string started_, screen_;
};

TEST_F(ControlTest, ListsOnlyTheEditionsPresent) {
  touch("TALHNDB.EXE");
  EXPECT_EQ(run(""), -2);
  EXPECT_NE(screen_.find("Baseball Edition"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("Hockey Edition"), std::string::npos);
  EXPECT_EQ(screen_.find("Football Edition"), std::string::npos);
  EXPECT_EQ(screen_.find("Basketball Edition"), std::string::npos);
  EXPECT_NE(screen_.find(" Exit "), std::string::npos);
}

TEST_F(ControlTest, TitleIsCentredAndTheStatusLineFitsTheScreen) {
  EXPECT_EQ(run(""), -2);
  const std::string hints = control_status_line();
  EXPECT_LE(hints.size(), 80u);
  EXPECT_EQ(session_->text(24, 0, static_cast<int>(hints.size())), hints);
  EXPECT_NE(hints.find("Esc leaves"), std::string::npos);

  // The title box's text runs from screen column 1 to 78.
  const std::string title = "TALLYHOUND SPORTS CARD INVENTORY SYSTEM";
  const std::size_t at = session_->text(2).find(title);
  ASSERT_NE(at, std::string::npos) << session_->screen_text();
  const int left = static_cast<int>(at) - 1, right = 79 - static_cast<int>(at + title.size());
  EXPECT_LE(std::abs(left - right), 1) << "left margin " << left << ", right margin " << right;
}

TEST_F(ControlTest, EnterStartsTheChosenEdition) {
  touch("TALHNDK.EXE");
  EXPECT_EQ(run("Down Enter"), -1);  // hockey, then basketball
  EXPECT_EQ(started_, "./TALHNDK.EXE");
  EXPECT_TRUE(session_->was_shut_down());
}

// The edition started is named in the environment it hands back to the next
// control program, whose bar then waits on it.
TEST_F(ControlTest, TheBarOpensOnTheEditionTheCollectorCameFrom) {
  touch("TALHNDB.EXE");
  touch("TALHNDK.EXE");
  const struct {
    const char* last;  // nullptr: the control program was started afresh
    const char* keys;
    const char* started;
    const char* named_after;  // what the started edition hands back
  } cases[] = {
      {nullptr, "Enter", "./TALHNDB.EXE", "1"},
      {"4", "Enter", "./TALHNDK.EXE", "4"},
      {"3", "Up Enter", "./TALHNDB.EXE", "1"},
      {"2", "Enter", "./TALHNDB.EXE", "1"},  // football is not here (any more)
      {"junk", "Enter", "./TALHNDB.EXE", "1"},
  };
  for (const auto& c : cases) {
    if (c.last)
      ::setenv(kLastEditionVariable, c.last, 1);
    else
      ::unsetenv(kLastEditionVariable);
    EXPECT_EQ(run(c.keys), -1) << (c.last ? c.last : "none");
    EXPECT_EQ(started_, c.started) << (c.last ? c.last : "none");
    const char* named = std::getenv(kLastEditionVariable);
    EXPECT_STREQ(named ? named : "", c.named_after) << started_;
  }
  // What the collector sees: the bar on basketball, not on the first edition.
  ::setenv(kLastEditionVariable, "4", 1);
  EXPECT_EQ(run(""), -2);
  EXPECT_EQ(label_colour("Basketball Edition"), highlight_colour);
  EXPECT_EQ(label_colour("Baseball Edition"), window_colour);
}

TEST_F(ControlTest, EscOrExitEndsWithStatus0) {
  EXPECT_EQ(run("Esc"), 0);
  EXPECT_EQ(run("Down Enter"), 0);  // hockey, then Exit
  std::filesystem::remove("TALHNDH.EXE");
  EXPECT_EQ(run("Enter"), 0);  // no edition: Exit alone
}

// Another process holding a collection's lock, as an edition running in
// another window does, until the object goes.
class OtherWindow {
 public:
  explicit OtherWindow(const std::string& lock_file) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      char byte = instance_lock_take(lock_file) == 0 ? 'y' : 'n';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      while (::read(release[0], &byte, 1) > 0) {}
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    holds_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
  }
  ~OtherWindow() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  bool holds() const { return holds_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holds_ = false;
};

// A collection open in another window (its program directory, or the data
// drive its settings name) is said so in the collector's terms; a key brings
// the menu back, the edition is not started, and once the other window has
// closed the same choice starts it.
TEST_F(ControlTest, ACollectionOpenElsewhereIsSaidAndTheMenuComesBack) {
  std::filesystem::create_directories("dosdevices/d:");
  Record on_d = default_user_config();
  on_d["DATADIR"] = "D";
  const struct {
    const char* where;
    Record user;
    std::string lock_file;
  } cases[] = {
      {"program directory", default_user_config(), kInstanceLockName},
      {"data drive D", on_d, std::string("dosdevices/d:/") + kInstanceLockName},
  };
  for (const auto& c : cases) {
    write_configs(c.user);
    {
      OtherWindow other(c.lock_file);
      ASSERT_TRUE(other.holds()) << c.where;
      EXPECT_EQ(run("Enter"), -2) << c.where;
      const std::string message =
          "This collection is open in another window (process " + std::to_string(other.pid()) + ").";
      EXPECT_NE(screen_.find(message), std::string::npos) << c.where << "\n" << screen_;
      EXPECT_TRUE(started_.empty());

      EXPECT_EQ(run("Enter x"), -2) << c.where;  // the key closes the box: the menu waits again
      EXPECT_EQ(screen_.find("another window"), std::string::npos) << c.where << "\n" << screen_;
      EXPECT_NE(screen_.find("Start which edition?"), std::string::npos) << screen_;
      EXPECT_EQ(label_colour("Hockey Edition"), highlight_colour);
      EXPECT_EQ(run("Enter x Esc"), 0) << c.where;
      EXPECT_TRUE(started_.empty());
    }
    EXPECT_EQ(run("Enter"), -1) << c.where;
    EXPECT_EQ(started_, "./TALHNDH.EXE");
  }
}

}  // namespace
