// The control program lists the editions it finds and starts the chosen one.
#include "control/control_program.h"
#include "program_fixture.h"

namespace {

class ControlTest : public ProgramDirTest {
 protected:
  // Runs the control program; the status it ends with, or -1 with the
  // replacing program's path in started_.
  int run(const std::string& keys) {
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

TEST_F(ControlTest, EnterStartsTheChosenEdition) {
  touch("TALHNDK.EXE");
  EXPECT_EQ(run("Down Enter"), -1);  // hockey, then basketball
  EXPECT_EQ(started_, "./TALHNDK.EXE");
  EXPECT_EQ(run("Enter"), -1);
  EXPECT_EQ(started_, "./TALHNDH.EXE");
  EXPECT_TRUE(session_->was_shut_down());
}

TEST_F(ControlTest, EscOrExitEndsWithStatus0) {
  EXPECT_EQ(run("Esc"), 0);
  EXPECT_EQ(run("Down Enter"), 0);  // hockey, then Exit
  std::filesystem::remove("TALHNDH.EXE");
  EXPECT_EQ(run("Enter"), 0);  // no edition: Exit alone
}

}  // namespace
