// The edition's program run from a key script instead of a terminal.
//
//   talhnd_scripted <program dir> [--script "Down Enter g Esc"] [--keys FILE]
//                   [--random SEED COUNT] [--screen] [--lose-terminal]
//
// --script and --keys give key names and single typed characters (as the
// screen tests write them); --random adds COUNT keys drawn from the keys the
// screens use, from a seeded generator. The run ends when the program ends
// (its own exit status), when it starts the control program (status 0) or
// when the keys run out (status 3). With --lose-terminal the end of the keys
// is a terminal whose input ended: the program saves and ends by itself.
// --screen prints the last screen on standard error.
//
// --paced (before the keys) gives keys only when the program waits for one,
// as a user answers what the screen asks; a token "@N" in the script makes the
// key after it typed ahead instead, noticed once N checks of the keyboard have
// found nothing (Esc in the middle of a printout). --screens FILE appends the
// screen to FILE each time the program reads a key, and the last one.
// --clock "YYYY-MM-DD HH:MM" fixes the date and time report headers show.
// --on-screen TEXT COMMAND runs COMMAND (sh -c) the first time the program
// waits for a key while the screen shows TEXT: a printer put right while its
// error is on the screen.
//
// TH_KILL_AT_WRITE=n and TH_COUNT_WRITES=1: the kill point (kill_point.h);
// the count of file changes is printed on standard error at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_menu.h"
#include "core/services.h"
#include "core/start_up.h"
#include "editions/edition.h"
#include "kill_point.h"
#include "platform/dos/program.h"
#include "platform/textwin/keys.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "reports/report_channel.h"
#include "screens/install_screens.h"

namespace {

struct RunEnded {
  int status;
};

// The scripted front end, paced on request: see --paced above.
class PacedFrontEnd : public ScriptedFrontEnd {
 public:
  bool paced = false;
  std::string screens_file;
  // Key number (counted from 0 in the script) to the checks it waits for.
  std::map<std::size_t, long> typeahead;
  std::size_t pushed = 0;

  bool key_waiting() override {
    if (!paced) return ScriptedFrontEnd::key_waiting();
    auto it = typeahead.find(read_);
    if (it == typeahead.end() || it->second-- > 0) return false;
    return ScriptedFrontEnd::key_waiting();
  }
  std::string on_screen_text, on_screen_command;

  int read_key() override {
    log_screen();
    if (!on_screen_text.empty() && screen_text().find(on_screen_text) != std::string::npos) {
      on_screen_text.clear();
      if (std::system(on_screen_command.c_str()) != 0) std::fprintf(stderr, "--on-screen command failed\n");
    }
    ++read_;
    return ScriptedFrontEnd::read_key();
  }
  void log_screen() const {
    if (screens_file.empty()) return;
    std::ofstream(screens_file, std::ios::app) << screen_text() << "----\n";
  }

 private:
  std::size_t read_ = 0;
};

// Pushes a script of key names and single typed characters.
void push_script(PacedFrontEnd& fe, const std::string& script) {
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    const std::size_t before = fe.keys_left();
    if (token.size() > 1 && token[0] == '@') {
      fe.typeahead[fe.pushed] = std::strtol(token.c_str() + 1, nullptr, 10);
      continue;
    }
    if (token.size() == 1)
      fe.push_text(token);
    else
      fe.push_keys(token);
    fe.pushed += fe.keys_left() - before;
  }
}

// The keys the screens react to, weighted toward moving about and marking.
void push_random(ScriptedFrontEnd& fe, uint64_t seed, long count) {
  static const int kKeys[] = {kKeyUp,     kKeyDown,   kKeyUp,    kKeyDown,   kKeyLeft,     kKeyRight,
                              kKeyPgUp,   kKeyPgDn,   kKeyHome,  kKeyEnd,    kKeyEnter,    kKeyEnter,
                              kKeyEnter,  kKeyEsc,    kKeyEsc,   kKeyTab,    kKeyShiftTab, kKeyBackspace,
                              kKeyDel,    kKeyIns,    kKeySpace, kb_fkey(1), kb_fkey(2),   kb_fkey(3),
                              kb_fkey(4), kb_fkey(5), kb_fkey(6)};
  static const char kTyped[] = "gvenmGVENM_*0123456789yYnNaAbsx.- ";
  std::mt19937_64 rng(seed);
  for (long i = 0; i < count; ++i) {
    if (rng() % 3 == 0)
      fe.push_key(kb_code_of_char(static_cast<unsigned char>(kTyped[rng() % (sizeof kTyped - 1)])));
    else
      fe.push_key(kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])]);
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: talhnd_scripted <program dir> [--script KEYS] [--keys FILE] [--random SEED COUNT] "
               "[--screen] [--lose-terminal] [--paced] [--no-typeahead] [--screens FILE] [--clock "
               "\"YYYY-MM-DD HH:MM\"] [--on-screen TEXT COMMAND]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string dir = argv[1];
  PacedFrontEnd fe;  // outlives the session, which presents on it at its end
  ScriptedSession session;
  set_front_end(&fe);
  wn_startup();
  bool print_screen = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Without typed-ahead marks, paced keys are keys that never count as
    // typed ahead: each arrives only when the program waits for one.
    if (a == "--paced" || a == "--no-typeahead") {
      fe.paced = true;
    } else if (a == "--clock" && i + 1 < argc) {
      std::tm when{};
      if (std::sscanf(argv[++i], "%d-%d-%d %d:%d", &when.tm_year, &when.tm_mon, &when.tm_mday, &when.tm_hour,
                      &when.tm_min) != 5)
        return usage();
      when.tm_year -= 1900;
      when.tm_mon -= 1;
      set_report_clock([when] { return when; });
    } else if (a == "--on-screen" && i + 2 < argc) {
      fe.on_screen_text = argv[++i];
      fe.on_screen_command = argv[++i];
    } else if (a == "--screens" && i + 1 < argc) {
      fe.screens_file = argv[++i];
    } else if (a == "--script" && i + 1 < argc) {
      push_script(fe, argv[++i]);
    } else if (a == "--keys" && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::stringstream all;
      all << in.rdbuf();
      push_script(fe, all.str());
    } else if (a == "--random" && i + 2 < argc) {
      uint64_t seed = std::strtoull(argv[i + 1], nullptr, 10);
      long count = std::strtol(argv[i + 2], nullptr, 10);
      push_random(fe, seed, count);
      i += 2;
    } else if (a == "--screen") {
      print_screen = true;
    } else if (a == "--lose-terminal") {
      fe.lose_terminal_at_end();
    } else {
      return usage();
    }
  }
  std::error_code ec;
  std::string program = std::filesystem::absolute(dir, ec).string() + "/TALHNDH.EXE";
  char* args[] = {program.data(), nullptr};
  select_edition(3);
  set_exit_hook([](int status) { throw RunEnded{status}; });
  set_replace_hook([](const std::string&) { throw RunEnded{0}; });
  install_kill_point();
  // Every message the error box shows, for tests that read a whole run.
  if (std::getenv("TH_LOG_MESSAGES"))
    set_error_box_observer(
        [](const std::string& text) { std::fprintf(stderr, "error box: %s\n", text.c_str()); });
  int status = 0;
  try {
    wn_startup();
    start_up(1, args);
    install_screens();
    main_menu();
  } catch (const RunEnded& e) {
    status = e.status;
  } catch (const ScriptExhausted& e) {
    if (print_screen) std::fprintf(stderr, "%s\n", e.screen_text().c_str());
    status = 3;
  }
  if (print_screen && status != 3) std::fprintf(stderr, "%s\n", fe.screen_text().c_str());
  fe.log_screen();
  report_file_changes();
  return status;
}
