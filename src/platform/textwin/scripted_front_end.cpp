// The scripted front end of the tests.
#include "platform/textwin/scripted_front_end.h"

#include <cctype>
#include <stdexcept>

#include "platform/textwin/cp437.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/keys.h"
#include "platform/textwin/textwin.h"

ScriptExhausted::ScriptExhausted(const std::string& screen_text)
    : std::runtime_error("the test ran out of keys; the screen was:\n" + screen_text), screen_(screen_text) {}

// The name is lower-cased and looked up in the table. Otherwise 'f' followed only by digits worth
// 1..10 gives a function key: "F10" gives 68 * 256, while "F0", "F11" and "Fx" give -1.
int key_from_name(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* name;
    int code;
  } kNames[] = {
      {"enter", kKeyEnter},         {"esc", kKeyEsc},     {"tab", kKeyTab},   {"shifttab", kKeyShiftTab},
      {"backspace", kKeyBackspace}, {"space", kKeySpace}, {"up", kKeyUp},     {"down", kKeyDown},
      {"left", kKeyLeft},           {"right", kKeyRight}, {"home", kKeyHome}, {"end", kKeyEnd},
      {"pgup", kKeyPgUp},           {"pgdn", kKeyPgDn},   {"ins", kKeyIns},   {"del", kKeyDel},
  };
  for (const auto& k : kNames)
    if (n == k.name) return k.code;
  if (n.size() >= 2 && n[0] == 'f') {
    int f = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i]))) return -1;
      f = f * 10 + (n[i] - '0');
      // Stopping as soon as the value passes 10 keeps a long digit string from overflowing f.
      if (f > 10) return -1;
    }
    if (f >= 1) return kb_fkey(f);
  }
  return -1;
}

void ScriptedFrontEnd::push_key(int code) { keys_.push_back(code); }

// Runs of blanks before, between and after names are skipped. A bad name throws only after the
// names before it are already queued.
void ScriptedFrontEnd::push_keys(std::string_view names) {
  size_t i = 0;
  while (i < names.size()) {
    while (i < names.size() && names[i] == ' ') ++i;
    size_t j = i;
    while (j < names.size() && names[j] != ' ') ++j;
    if (j > i) {
      const int code = key_from_name(names.substr(i, j - i));
      if (code < 0) throw std::invalid_argument("unknown key name: " + std::string(names.substr(i, j - i)));
      keys_.push_back(code);
    }
    i = j;
  }
}

void ScriptedFrontEnd::push_text(std::string_view text) {
  for (char c : text) keys_.push_back(kb_code_of_char(static_cast<unsigned char>(c)));
}

// Text up to each '{' goes to push_text, and the part up to the next '}' goes to push_keys. So
// "12{Left}3" queues '1', '2', Left, '3', and a '}' outside braces is typed as text.
void ScriptedFrontEnd::push_script(std::string_view script) {
  size_t i = 0;
  while (i < script.size()) {
    const size_t open = script.find('{', i);
    push_text(script.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i));
    if (open == std::string_view::npos) break;
    const size_t close = script.find('}', open);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
    push_keys(script.substr(open + 1, close - open - 1));
    i = close + 1;
  }
}

Cell ScriptedFrontEnd::cell(int row, int col) const {
  // A position off the screen yields a default cell (blank, attribute 7) rather than failing.
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return Cell{};
  return screen_.cells[row][col];
}

std::string ScriptedFrontEnd::text(int row, int col, int count) const {
  std::string out;
  // Stops at the right edge, so the result can be shorter than count.
  for (int c = col; c < col + count && c < kScreenCols; ++c) out += static_cast<char>(cell(row, c).ch);
  return out;
}

std::string ScriptedFrontEnd::screen_text() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) out += cp437_to_utf8(text(r)) + "\n";
  return out;
}

void ScriptedFrontEnd::present(const Screen& screen) {
  screen_ = screen;
  ++presents_;
}

int ScriptedFrontEnd::read_key() {
  // The lost-terminal check comes first, so after lose_terminal_at_end an empty queue never
  // throws.
  if (keys_.empty() && lost_at_end_) return kTerminalLost;
  if (keys_.empty()) throw ScriptExhausted(screen_text());
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ScriptedFrontEnd::key_waiting() { return !keys_.empty() || lost_at_end_; }
void ScriptedFrontEnd::bell() { ++bells_; }
void ScriptedFrontEnd::shutdown() { shut_down_ = true; }

// Order matters: earlier hooks are dropped and this front end is set before wn_startup presents
// the blank screen to it.
ScriptedSession::ScriptedSession() : previous_(front_end()) {
  hang_up_reset();
  set_front_end(&fe_);
  wn_startup();
}

// wn_startup closes the test's windows while this front end is still set. Only then is the
// previous one, possibly nullptr, put back.
ScriptedSession::~ScriptedSession() {
  wn_startup();  // no window of this test outlives it
  hang_up_reset();
  set_front_end(previous_);
}
