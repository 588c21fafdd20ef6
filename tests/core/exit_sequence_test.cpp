// Leaving for the control program, and the faults met on the way.
#include <cerrno>
#include <cstring>

#include "core/main_menu.h"
#include "core/start_up.h"
#include "program_fixture.h"
#include "screens/install_screens.h"

namespace {

// Failures injected into the file layer: the next `failures` calls of one kind fail.
int g_open_failures = 0;
int g_write_failures = 0;
int g_write_errno = 0;

int open_failing_control(const char* path, int flags, mode_t mode) {
  if (std::strstr(path, "TALHND.EXE") && g_open_failures > 0) {
    --g_open_failures;
    errno = ENOENT;
    return -1;
  }
  return system_file_ops().open(path, flags, mode);
}

ssize_t pwrite_failing(int fd, const void* buf, size_t n, off_t off) {
  if (g_write_failures > 0) {
    --g_write_failures;
    errno = g_write_errno;
    return -1;
  }
  return system_file_ops().pwrite(fd, buf, n, off);
}

class ExitTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    install_screens();
  }
  // Starts the program and chooses "Exit To Control Program" (Up from the first entry).
  // Returns the path of the program that would replace this one, or the screen
  // text when the keys ran out first.
  std::string exit_with(const std::string& more_keys) {
    push_script(session_.fe(), "Up Enter " + more_keys);
    wn_startup();
    start_up(1, argv());
    try {
      main_menu();
    } catch (const ControlStarted& c) {
      return "started " + c.path;
    } catch (const ScriptExhausted& e) {
      return e.screen_text();
    }
    return "";
  }
  void inject() {
    FileOps ops = system_file_ops();
    ops.open = open_failing_control;
    ops.pwrite = pwrite_failing;
    set_file_ops(ops);
  }
  ScriptedSession session_;
};

TEST_F(ExitTest, ExitWritesTheSettingsAndStartsTheControlProgram) {
  write_configs();
  EXPECT_EQ(exit_with(""), "started ./TALHND.EXE");
  EXPECT_TRUE(session_->was_shut_down());
  EXPECT_EQ(read_record(user_config_name())["DATADIR"], "C");
}

TEST_F(ExitTest, MissingControlProgramIsAskedForUntilItIsThere) {
  write_configs();
  inject();
  g_open_failures = 100;
  std::string screen = exit_with("Enter");  // one retry, then still missing
  EXPECT_NE(screen.find("Insert diskette containing the file TALHND.EXE."), std::string::npos) << screen;

  g_open_failures = 2;
  EXPECT_EQ(exit_with("Enter Enter"), "started ./TALHND.EXE");
  EXPECT_EQ(g_open_failures, 0);
}

TEST_F(ExitTest, WriteProtectedConfigurationIsRetriedAfterEveryKey) {
  write_configs();
  g_write_errno = EROFS;
  inject();
  g_write_failures = 100;
  std::string screen = exit_with("Enter Enter");
  EXPECT_NE(screen.find("Disk Error on Drive C: Attempt to write on protected diskette."), std::string::npos)
      << screen;

  reset_file_ops();
  write_configs();
  settings = Settings{};
  inject();
  g_write_failures = 3;
  EXPECT_EQ(exit_with("Enter Enter Enter"), "started ./TALHND.EXE");
  EXPECT_EQ(g_write_failures, 0);
  EXPECT_EQ(read_record(user_config_name())["DATADIR"], "C");
  reset_file_ops();
}

TEST_F(ExitTest, ControlProgramThatCannotStartEndsWithStatus1) {
  write_configs();
  set_replace_hook([](const std::string&) { errno = ENOEXEC; });
  try {
    exit_with("");
    FAIL() << "the run went on after the control program failed to start";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  // The tables were written before.
  EXPECT_EQ(read_record(user_config_name())["DATADIR"], "C");
}

}  // namespace
