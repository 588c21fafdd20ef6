// The front end of the tests: keys come from a queue, the screen is read cell
// by cell. When the keys run out, reading one more throws ScriptExhausted with
// the screen as text, so a test that waits for a key it was never given fails
// at once and shows where it stood.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/textwin/front_end.h"

class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& screen_text);
  const std::string& screen_text() const { return screen_; }

 private:
  std::string screen_;
};

class ScriptedFrontEnd : public FrontEnd {
 public:
  // Raw kb_getkey codes.
  void push_key(int code);
  // Key names separated by blanks: Enter Esc Tab ShiftTab Backspace Space Up
  // Down Left Right Home End PgUp PgDn Ins Del F1..F10 (case ignored). An
  // unknown name throws std::invalid_argument: a typo must not become typing.
  void push_keys(std::string_view names);
  // Each byte (code page 437) as the key that types it.
  void push_text(std::string_view text);
  // Text with named keys in braces: "12{Left}3{Enter}".
  void push_script(std::string_view script);
  std::size_t keys_left() const { return keys_.size(); }
  // From now on the end of the keys is a terminal whose input ended: read_key
  // reports it lost instead of throwing ScriptExhausted.
  void lose_terminal_at_end() { lost_at_end_ = true; }

  // The screen as last presented.
  Cell cell(int row, int col) const;
  uint8_t char_at(int row, int col) const { return cell(row, col).ch; }
  uint8_t attr_at(int row, int col) const { return cell(row, col).attr; }
  // Code page 437 bytes of a row or part of it.
  std::string text(int row, int col = 0, int count = kScreenCols) const;
  // The whole screen in UTF-8, one line per row, trailing blanks kept.
  std::string screen_text() const;
  int cursor_row() const { return screen_.cursor_row; }
  int cursor_col() const { return screen_.cursor_col; }
  bool cursor_visible() const { return screen_.cursor_visible; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool was_shut_down() const { return shut_down_; }

  void present(const Screen& screen) override;
  int read_key() override;
  bool key_waiting() override;
  void bell() override;
  void shutdown() override;

 private:
  std::deque<int> keys_;
  Screen screen_;
  int bells_ = 0;
  int presents_ = 0;
  bool shut_down_ = false;
  bool lost_at_end_ = false;
};

// The key code of a name used by push_keys, or -1.
int key_from_name(std::string_view name);

// A fresh scripted front end installed and a fresh screen (wn_startup) for
// the life of the object; the previous front end is put back afterwards.
// No hang-up hook of an earlier session survives into it or out of it.
class ScriptedSession {
 public:
  ScriptedSession();
  ~ScriptedSession();
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;
  ScriptedFrontEnd& fe() { return fe_; }
  ScriptedFrontEnd* operator->() { return &fe_; }

 private:
  ScriptedFrontEnd fe_;
  FrontEnd* previous_;
};
