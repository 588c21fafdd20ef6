// The real terminal front end in tmux (80x25, UTF-8): windows, an entry field
// typed into with send-keys, keys decoded, a resize, and a clean exit.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(("{ " + command + "; } 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class Tmux {
 public:
  // A server of its own each time: a server just killed may still hold its socket.
  Tmux() : socket_("th_term_test_" + std::to_string(getpid()) + "_" + std::to_string(++count_)) {}
  ~Tmux() { std::system((base() + " kill-server >/dev/null 2>&1").c_str()); }
  std::string base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string cmd(const std::string& args) const { return run(base() + " " + args); }
  std::string capture() const { return cmd("capture-pane -p -t demo"); }
  // Waits until the pane shows `text`; returns the last capture either way.
  std::string wait_for(const std::string& text, bool present = true) const {
    std::string screen;
    for (int i = 0; i < 100; ++i) {
      screen = capture();
      if ((screen.find(text) != std::string::npos) == present) return screen;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

// Line `row` of a capture.
std::string line(const std::string& screen, int row) {
  size_t at = 0;
  for (int r = 0; r < row && at != std::string::npos; ++r) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

// `count` screen columns of a UTF-8 line from column `start` (one code point a column).
std::string columns(const std::string& utf8, int start, int count) {
  std::string out;
  int col = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    if (col >= start && col < start + count) out += utf8.substr(i, len);
    i += len;
    ++col;
  }
  return out;
}

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool has_utf8_locale() {
  const std::string all = run("locale -a");
  return all.find("C.utf8") != std::string::npos || all.find("C.UTF-8") != std::string::npos;
}

TEST(TerminalInTmux, WindowsFieldKeysResizeAndExit) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  if (!has_utf8_locale()) GTEST_SKIP() << "no C.UTF-8 locale to show code page 437 in";
  Tmux t;
  const std::string program = std::string("env LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 ") + TERMINAL_DEMO +
                              "; echo exit status \\$?; sleep 5";
  t.cmd("new-session -d -s demo -x 80 -y 25 'sh -c \"" + program + "\"'");
  t.cmd("set-option -t demo remain-on-exit on");

  std::string screen = t.wait_for("Name: ab");
  ASSERT_NE(screen.find("Name: ab__________"), std::string::npos) << screen;
  t.cmd("send-keys -t demo Hello Enter");
  screen = t.wait_for("Result");
  // The back window is closed while the front one overlaps it: the front
  // window stays whole and the back window's other cells show the shading.
  EXPECT_EQ(line(screen, 2), repeat("░", 80)) << screen;
  EXPECT_EQ(columns(line(screen, 4), 0, 20), repeat("░", 20)) << screen;
  EXPECT_EQ(columns(line(screen, 5), 20, 42), "┌" + repeat("─", 40) + "┐") << screen;
  EXPECT_EQ(columns(line(screen, 10), 20, 42), "└" + repeat("─", 40) + "┘") << screen;
  EXPECT_NE(line(screen, 7).find("│ Name: Hello_______"), std::string::npos) << screen;
  EXPECT_NE(line(screen, 6).find("│Result 13 [Hello       ]"), std::string::npos) << screen;
  EXPECT_NE(line(screen, 12).find("╔══════════╗"), std::string::npos) << screen;
  EXPECT_NE(line(screen, 13).find("║double    ║"), std::string::npos) << screen;

  const struct {
    const char* send;
    const char* shown;
  } keys[] = {
      {"send-keys -t demo M-1", "Key 3B00"},  // Alt+1 stands for F1
      {"send-keys -t demo Down", "Key 5000"},
      {"send-keys -t demo PageDown", "Key 5100"},
      {"send-keys -t demo BTab", "Key 0F00"},
      {"send-keys -t demo F2", "Key 3C00"},
      {"send-keys -t demo -l é", "Key 0082"},  // typed UTF-8 becomes code page 437
      {"send-keys -t demo Escape", "Key 011B"},
      // Sequences the terminal type inside tmux does not list arrive as
      // characters: the other form of the cursor keys is read all the same.
      {"send-keys -t demo -H 1b 5b 41", "Key 4800"},  // ESC [ A: Up
      {"send-keys -t demo -H 1b 5b 46", "Key 4F00"},  // ESC [ F: End
      {"send-keys -t demo -H 1b 4f 48", "Key 4700"},  // ESC O H: Home
  };
  for (const auto& k : keys) {
    t.cmd(k.send);
    screen = t.wait_for(k.shown);
    EXPECT_NE(screen.find(k.shown), std::string::npos) << k.send << "\n" << screen;
  }

  t.cmd("resize-window -t demo -x 60 -y 20");
  screen = t.wait_for("needs a terminal of at least 80x25");
  EXPECT_NE(screen.find("needs a terminal of at least 80x25"), std::string::npos) << screen;
  t.cmd("resize-window -t demo -x 80 -y 25");
  screen = t.wait_for("Result 13");
  EXPECT_NE(screen.find("Result 13 [Hello"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("needs a terminal"), std::string::npos) << screen;

  // The program ends with status 0 and gives the terminal back: the shell's
  // line after it appears on the normal screen, which holds nothing else.
  // (The shell lingers: tmux may drop what a dying pane wrote last.)
  t.cmd("send-keys -t demo F10");
  screen = t.wait_for("exit status");
  EXPECT_NE(screen.find("exit status 0"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Result"), std::string::npos) << screen;
}

// A fatal signal ends the program by that signal; SIGTERM and SIGHUP end it
// through the hang-up, which here (no screen to save) ends it with status 1.
TEST(TerminalInTmux, SignalsGiveTheTerminalBackAndEndTheProgram) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  if (!has_utf8_locale()) GTEST_SKIP() << "no C.UTF-8 locale to show code page 437 in";
  const struct {
    const char* name;
    int status;
  } signals[] = {{"TERM", 1}, {"HUP", 1}, {"SEGV", 128 + 11}};
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.name);
    Tmux t;
    const std::string program = std::string("env LC_ALL=C.UTF-8 ASAN_OPTIONS=handle_segv=0:detect_leaks=0 ") +
                                TERMINAL_DEMO + "; echo exit status \\$?; sleep 5";
    t.cmd("new-session -d -s demo -x 80 -y 25 'sh -c \"" + program + "\"'");
    std::string screen = t.wait_for("Name: ab");
    ASSERT_NE(screen.find("Name: ab"), std::string::npos) << screen;
    const std::string shell = t.cmd("display-message -p -t demo '#{pane_pid}'");
    const std::string child = run("ps -o pid= --ppid " + std::to_string(std::atoi(shell.c_str())));
    ASSERT_GT(std::atoi(child.c_str()), 0) << child;
    run(std::string("kill -") + sig.name + " " + std::to_string(std::atoi(child.c_str())));
    screen = t.wait_for("exit status");
    EXPECT_NE(screen.find("exit status " + std::to_string(sig.status)), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Name:"), std::string::npos) << screen;  // the program's screen is gone
  }
}

TEST(TerminalInTmux, WithoutUtf8LinesComeFromTheAlternateCharacters) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Tmux t;
  const std::string program = std::string("env LC_ALL=C ASAN_OPTIONS=detect_leaks=0 ") + TERMINAL_DEMO;
  t.cmd("new-session -d -s demo -x 80 -y 25 'sh -c \"" + program + "\"'");
  const std::string screen = t.wait_for("Name: ab");
  // A capture outside UTF-8 shows the alternate characters by their VT100
  // letters: l k corners, q line, x side, a checkerboard (the shades).
  EXPECT_EQ(columns(line(screen, 5), 20, 42), "l" + repeat("q", 40) + "k") << screen;
  EXPECT_EQ(columns(line(screen, 12), 50, 12), "l" + repeat("q", 10) + "k")
      << screen;  // double lines as single
  EXPECT_EQ(columns(line(screen, 13), 50, 12), "xdouble    x") << screen;
  EXPECT_EQ(columns(line(screen, 0), 0, 3), "aaa") << screen;
}

TEST(TerminalFrontEnd, WithoutATerminalSaysSoAndEnds) {
  const std::string out = run(std::string("ASAN_OPTIONS=detect_leaks=0 ") + TERMINAL_DEMO +
                              " </dev/null >/dev/null; echo status $?");
  EXPECT_NE(out.find("terminal"), std::string::npos) << out;
  EXPECT_NE(out.find("status 1"), std::string::npos) << out;
}

}  // namespace
