// When the terminal goes away: what the running screens must still save.
//
// A front end reports a lost terminal (a hang-up, the end of its input, an
// I/O error on it, or the signals that stand for them) from its key reader.
// The next kb_getkey then runs the hang-up instead of returning a key: the
// hooks of the screens under way, newest first, then the finish, which saves
// what the whole run keeps and ends it. A screen holding changes that are not
// yet on disk registers a hook for as long as it runs (HangUpGuard) that saves
// them as its Esc would. Nobody can answer a question any more: a hook that
// waits for a key is abandoned there, and the hang-up goes on with the next.
#pragma once

#include <functional>

using HangUpHook = std::function<void()>;

// Registers `hook` for the life of the object.
class HangUpGuard {
 public:
  explicit HangUpGuard(HangUpHook hook);
  ~HangUpGuard();
  HangUpGuard(const HangUpGuard&) = delete;
  HangUpGuard& operator=(const HangUpGuard&) = delete;

 private:
  long id_;
};

// The last step of a hang-up, after every hook: saves what the run keeps and
// ends the run. Without one (or when it returns) the front end gives the
// terminal back and the program ends with status 1.
void set_hang_up_finish(void (*finish)());

// True from the moment a hang-up begins: keys are no longer waited for.
bool hanging_up();

// Runs the hang-up (or goes on with it, when a hook asked for a key). Called
// by kb_getkey when the front end reports a lost terminal.
[[noreturn]] void run_hang_up();

// Forgets every hook and a hang-up under way, so that a test's next run starts afresh.
void hang_up_reset();
