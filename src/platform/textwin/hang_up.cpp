// The hang-up: the screens' hooks, newest first, then the finish.
#include "platform/textwin/hang_up.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/textwin/front_end.h"

namespace {

struct Registered {
  long id;
  HangUpHook hook;
};

std::vector<Registered> g_hooks;
long g_next_id = 0;
void (*g_finish)() = nullptr;
bool g_hanging_up = false;
bool g_finish_started = false;

}  // namespace

HangUpGuard::HangUpGuard(HangUpHook hook) : id_(++g_next_id) { g_hooks.push_back({id_, std::move(hook)}); }

HangUpGuard::~HangUpGuard() {
  // A hook that has run is gone already; the others leave in any order.
  for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it)
    if (it->id == id_) {
      g_hooks.erase(it);
      return;
    }
}

void set_hang_up_finish(void (*finish)()) { g_finish = finish; }

bool hanging_up() { return g_hanging_up; }

void run_hang_up() {
  g_hanging_up = true;
  // Each hook leaves the list before it runs: when it waits for a key, this
  // is called again from inside it and goes on with the next one, so no hook
  // runs twice and none waits for ever.
  while (!g_hooks.empty()) {
    HangUpHook hook = std::move(g_hooks.back().hook);
    g_hooks.pop_back();
    hook();
  }
  if (g_finish != nullptr && !g_finish_started) {
    g_finish_started = true;
    g_finish();
  }
  if (front_end() != nullptr) front_end()->shutdown();
  std::exit(1);
}

void hang_up_reset() {
  g_hooks.clear();
  g_hanging_up = false;
  g_finish_started = false;
}
