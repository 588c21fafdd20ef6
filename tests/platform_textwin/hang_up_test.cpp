// The hang-up: what runs, in which order, when the front end reports the
// terminal lost, and what happens to a hook that still asks for a key.
#include <gtest/gtest.h>

#include <string>

#include "platform/textwin/hang_up.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

std::string g_trace;

struct Finished {};

void finish() {
  g_trace += "finish ";
  throw Finished{};  // ends the run as the program's finish does
}

class HangUp : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    set_hang_up_finish(finish);
  }
  void TearDown() override { set_hang_up_finish(nullptr); }
  ScriptedSession session_;
};

TEST_F(HangUp, HooksRunNewestFirstThenTheFinish) {
  session_->push_keys("Enter");
  session_->lose_terminal_at_end();
  HangUpGuard outer([] { g_trace += "outer "; });
  {
    HangUpGuard gone([] { g_trace += "gone "; });  // its screen has returned
  }
  HangUpGuard inner([] { g_trace += "inner "; });
  EXPECT_EQ(kb_getkey(), kKeyEnter);  // keys typed before the loss still come
  EXPECT_TRUE(kb_keywaiting());       // the loss itself is waiting
  EXPECT_THROW(kb_getkey(), Finished);
  EXPECT_EQ(g_trace, "inner outer finish ");
  EXPECT_TRUE(hanging_up());
}

// Nobody can answer a question after the loss: a hook that waits for a key is
// left there, the next hook runs and the finish comes once; while a hook
// saves, no key is waiting (a save that looks for Esc goes on).
TEST_F(HangUp, AHookThatAsksForAKeyIsAbandonedThere) {
  session_->lose_terminal_at_end();
  HangUpGuard saves([] { g_trace += kb_keywaiting() ? "key-waiting " : "saves "; });
  HangUpGuard asks([] {
    g_trace += "asks ";
    kb_getkey();
    g_trace += "answered ";
  });
  EXPECT_THROW(kb_getkey(), Finished);
  EXPECT_EQ(g_trace, "asks saves finish ");
}

TEST_F(HangUp, AFinishThatAsksForAKeyEndsTheHangUp) {
  session_->lose_terminal_at_end();
  set_hang_up_finish([] {
    g_trace += "finish ";
    kb_getkey();  // answered by the end of the run, not by a key
    g_trace += "answered ";
  });
  EXPECT_EXIT(kb_getkey(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
