// Runs the whole program in a child process over a copy of a program
// directory, with a key script and a fault plan, and reports what the user saw.
//
// Each run is a fork: the program's screens keep state between calls, and a
// fresh process makes every run start as the real program does.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_menu.h"
#include "core/main_screen.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "fault_plan.h"
#include "platform/dos/program.h"
#include "platform/textwin/keys.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "program_fixture.h"
#include "reports/report_channel.h"
#include "screens/install_screens.h"

// Every file of a directory by name, with its bytes. The lock file holds a
// process id and is left out.
using DirSnapshot = std::map<std::string, std::string>;

inline DirSnapshot snapshot(const std::filesystem::path& dir) {
  DirSnapshot out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().filename() == "TALHND.LCK") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out[e.path().filename().string()] = bytes.str();
  }
  return out;
}

// Which files differ between two snapshots, and how.
inline std::string differences(const DirSnapshot& want, const DirSnapshot& got) {
  std::string out;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      out += name + " missing; ";
    } else if (it->second != bytes) {
      std::size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      out += name + " differs at byte " + std::to_string(at) + " (size " + std::to_string(it->second.size()) +
             ", want " + std::to_string(bytes.size()) + "); ";
    }
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) out += name + " left behind; ";
  return out;
}

// What one run showed: the messages of the error boxes met after the fault,
// whether the program went on without one, how the run ended.
struct RunResult {
  long calls = 0;  // fault points of the kind seen in the run
  bool fired = false;
  std::vector<std::string> boxes;  // texts of the error boxes that answered the fault
  std::string unanswered;          // the screen where the program went on without a message
  std::string ended;               // "exit N", "control", "keys"
  std::string failed_on;           // the file of the failed call
};

// The scripted front end that answers the error box of an injected fault with
// a key of its own (the retry) and reads no keys ahead: a report that looks
// for typed-ahead keys finds none, as at a real keyboard.
class FaultFrontEnd : public ScriptedFrontEnd {
 public:
  bool pending = false;
  RunResult* result = nullptr;
  int read_key() override {
    if (pending) {
      pending = false;
      if (attr_at(16, 6) == error_colour_attr && char_at(15, 5) != ' ') {
        std::string t;
        for (int row = 16; row <= 18 && t.empty(); ++row) {
          t = text(row, 6, 66);
          while (!t.empty() && t.back() == ' ') t.pop_back();
          while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        }
        result->boxes.push_back(t);
        return kKeyEnter;
      }
      result->unanswered = screen_text();
    }
    return ScriptedFrontEnd::read_key();
  }
  bool key_waiting() override { return false; }
  uint8_t error_colour_attr = 0;
};

inline std::string encode(const RunResult& r) {
  std::ostringstream out;
  out << r.calls << '\n'
      << r.fired << '\n'
      << r.ended << '\n'
      << r.failed_on << '\n'
      << r.boxes.size() << '\n';
  for (const auto& b : r.boxes) out << b << '\n';
  out << r.unanswered;
  return out.str();
}

inline RunResult decode(const std::string& s) {
  RunResult r;
  std::istringstream in(s);
  std::size_t n = 0;
  std::string line;
  in >> r.calls >> r.fired;
  std::getline(in, line);
  std::getline(in, r.ended);
  std::getline(in, r.failed_on);
  in >> n;
  std::getline(in, line);
  for (std::size_t i = 0; i < n && std::getline(in, line); ++i) r.boxes.push_back(line);
  std::stringstream rest;
  rest << in.rdbuf();
  r.unanswered = rest.str();
  return r;
}

struct ProgramEnd {
  std::string how;
};

// The child's part: the program from start-up to its end, the plan armed once
// the main menu is up (start-up's own reads and opens are not write paths).
inline RunResult run_program_here(const std::string& dir, const std::string& script, FaultKind kind,
                                  long fail_at, int err) {
  RunResult result;
  std::filesystem::current_path(dir);
  FaultFrontEnd fe;
  fe.result = &result;
  set_front_end(&fe);
  wn_startup();
  push_script(fe, script);
  select_edition(3);
  // Report files carry the time they were made; every run makes them at the same one.
  set_report_clock([] {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 12;
    when.tm_hour = 16;
    return when;
  });
  set_exit_hook([](int status) { throw ProgramEnd{"exit " + std::to_string(status)}; });
  set_replace_hook([](const std::string&) { throw ProgramEnd{"control"}; });
  std::string program = dir + "/TALHNDH.EXE";
  char* args[] = {program.data(), nullptr};
  FaultPlan plan(kind, fail_at, err);
  plan.pause(true);
  plan.on_fire([&fe] { fe.pending = true; });
  try {
    start_up(1, args);
    fe.error_colour_attr = error_colour;
    install_screens();
    plan.pause(false);
    main_menu();
    result.ended = "menu returned";
  } catch (const ProgramEnd& e) {
    result.ended = e.how;
  } catch (const ScriptExhausted&) {
    result.ended = "keys";
  }
  if (fe.pending) result.unanswered = fe.screen_text();
  result.calls = plan.calls();
  result.fired = plan.fired();
  result.failed_on = plan.failed_on();
  if (std::getenv("TH_FAULT_SCREENS")) std::fprintf(stderr, "%s\n", fe.screen_text().c_str());
  return result;
}

// Copies `templ` to `dir` and runs the program there in a child process.
inline RunResult run_program(const std::filesystem::path& templ, const std::filesystem::path& dir,
                             const std::string& script, FaultKind kind, long fail_at = 0, int err = EIO) {
  std::filesystem::remove_all(dir);
  std::filesystem::copy(templ, dir, std::filesystem::copy_options::recursive);
  int fds[2];
  if (::pipe(fds) != 0) {
    RunResult r;
    r.ended = "pipe failed";
    return r;
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = encode(run_program_here(dir.string(), script, kind, fail_at, err));
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    RunResult r;
    r.ended = "child died, wait status " + std::to_string(status);
    return r;
  }
  return decode(got);
}

// The real program as a process of its own (talhnd_scripted) in `dir` with a
// key script and further options: its exit status (3 when the keys ran out)
// and its last screen.
inline std::pair<int, std::string> scripted_run(const std::filesystem::path& dir, const std::string& keys,
                                                const std::string& options = "") {
  std::string cmd = std::string(TH_SCRIPTED_PROGRAM) + " '" + dir.string() + "' --script '" + keys + "' " +
                    options + " --screen 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {-1, "popen failed"};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
