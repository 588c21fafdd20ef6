/*
 * Drives the hockey edition with random keys and checks that its tables still agree afterwards.
 * run_monkey writes a demo sample directory, then for each run forks a child whose child_main
 * restarts the program on that same directory until the run's keys are used up. Wrapped main-menu
 * screens log entry, leave and cut-off events in globals, and the child sends them to the parent
 * over a pipe as tagged lines (S, E, L, I, X, R, D, then the last screen). The parent parses these
 * into the report and a Ledger, and stops at the first sanitizer report, signal, unfinished run or
 * child error. Every check_every runs it runs the edition checker, with the Ledger excusing known
 * totals mismatches.
 */
#include "monkey.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "core/main_menu.h"
#include "core/settings.h"
#include "core/start_up.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/keys.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "screens/install_screens.h"
#include "tools/sample/check_edition.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHockeyEdition = 3;

// ---------------------------------------------------------------- the keys

uint64_t mix(uint64_t x) {
  // Scrambles a 64-bit value so that neighbouring seeds and run numbers give unrelated generator
  // seeds.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Keys the screens react to, with weights: mostly moving about, then
// confirming and leaving, the function keys every screen's help line offers,
// and typing (conditions, counts, card numbers, names, answers to prompts).
struct WeightedKey {
  int code;
  int weight;
};
const WeightedKey kNamedKeys[] = {
    {kKeyUp, 8},        {kKeyDown, 10},  {kKeyLeft, 3},   {kKeyRight, 3},  {kKeyPgUp, 3},   {kKeyPgDn, 4},
    {kKeyHome, 2},      {kKeyEnd, 2},    {kKeyEnter, 12}, {kKeyEsc, 5},    {kKeyTab, 2},    {kKeyShiftTab, 1},
    {kKeyBackspace, 2}, {kKeyDel, 2},    {kKeyIns, 1},    {kKeySpace, 2},  {kb_fkey(1), 1}, {kb_fkey(2), 2},
    {kb_fkey(3), 2},    {kb_fkey(4), 2}, {kb_fkey(5), 1}, {kb_fkey(6), 1}, {kb_fkey(7), 1}, {kb_fkey(10), 1},
};
// Repeated characters are drawn more often; sizeof minus one below leaves out the terminating NUL.
const char kTyped[] = "gvenmGVENMgvenm0123456789012345yYnNaArRfFbcdhijklopqstuwxz_*.-,/' ";

int draw_key(std::mt19937_64& rng) {
  // Sum of the weights, computed once; for the table above it is 73.
  static const int total = [] {
    int t = 0;
    for (const WeightedKey& k : kNamedKeys) t += k.weight;
    return t;
  }();
  // About 35 in 100 keys are typed characters; the rest come from the weighted table.
  if (rng() % 100 < 35)
    return kb_code_of_char(static_cast<unsigned char>(kTyped[rng() % (sizeof kTyped - 1)]));
  int pick = static_cast<int>(rng() % static_cast<uint64_t>(total));
  // Walks the cumulative weights: a pick of 20 passes Up (8, leaving 12) and Down (10, leaving 2),
  // then lands on Left.
  for (const WeightedKey& k : kNamedKeys) {
    if (pick < k.weight) return k.code;
    pick -= k.weight;
  }
  return kKeyEnter;
}

// One run's random keys. Each start of the program within the run is given
// first a walk to one main-menu entry (run + start mod 9; none for 0).
std::vector<int> plan_keys(const MonkeyOptions& o, int run) {
  std::mt19937_64 rng(mix(o.seed ^ mix(static_cast<uint64_t>(run) + 1)));
  std::vector<int> keys;
  // The mean is floored at 4, so small options still produce some keys.
  int mean = o.mean_keys_per_run > 4 ? o.mean_keys_per_run : 4;
  // The count lies in [mean/4, mean/4 + 3*mean/2 - 1], averaging about the mean: a mean of 100
  // gives 25 to 174 keys.
  int count = mean / 4 + static_cast<int>(rng() % static_cast<uint64_t>(mean * 3 / 2));
  for (int i = 0; i < count; ++i) keys.push_back(draw_key(rng));
  return keys;
}

std::vector<int> walk_to_entry(int entry) {
  std::vector<int> keys;
  if (entry > 0) {
    // Entry 3 gives Down, Down, Enter; entry 1 is Enter alone; entry 0 pushes nothing.
    for (int i = 1; i < entry; ++i) keys.push_back(kKeyDown);
    keys.push_back(kKeyEnter);
  }
  return keys;
}

// The report destinations the runs cycle through; the printer and serial
// devices are files under dosdevices/ so nothing reaches this machine's ports.
const char* const kDestinations[] = {"SCRN", "FILE", "SCRN", "LPT1", "FILE", "COM1"};

// ---------------------------------------------------------------- the child

// The collector's choices that the next run starts from: this run's report
// destination, and the data on drive C (a run may have chosen a drive that
// is not there, which only the runs that chose it should meet).
bool set_destination(const std::string& dir, const std::string& printer) {
  // Returns false at the first step that fails, and the && chain skips the remaining steps, but
  // tbl_close_all runs either way.
  int ref = tbl_open(dir + "/" + user_config_name());
  if (ref < 0) return false;
  bool ok = tbl_go(1) == kTblOk && fld_replace(fld_ref("PRINTER"), printer) == 0 &&
            fld_replace(fld_ref("DATADIR"), std::string(" ")) == 0 && tbl_write(1) == 0;
  tbl_close_all();
  return ok;
}

struct RunEnded {
  int status;
};

// When the keys run out inside a screen, ScriptExhausted passes through tracked without resetting
// these, which is how child_main learns the screen and work file of the cut.
int g_inside = 0;
std::string g_inside_file;
std::string g_events;

std::string trimmed(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Each screen is wrapped so that the parent learns which screens were left
// normally and which one the keys ran out in, with the work file of the time.
void tracked(int k, const ScreenAction& real) {
  std::string file = trimmed(settings.work.FILENAME);
  g_events += "E " + std::to_string(k) + " " + file + "\n";
  g_inside = k;
  g_inside_file = file;
  // No L event is written if this throws, so an E without a matching L marks a screen left
  // abnormally.
  real();
  g_inside = 0;
  g_events += "L " + std::to_string(k) + " " + file + "\n";
}

void wrap_screens() {
  for (int k = 1; k <= main_menu_size(); ++k) {
    const MainMenuEntry* entry = main_menu_entry(k);
    // Only screen entries that have an action are wrapped.
    if (entry->run != MenuRun::kScreen || !entry->action) continue;
    // The original action is copied into the lambda, so the wrapper calls it directly rather than
    // the replaced menu entry.
    set_menu_action(k, [k, real = entry->action] { tracked(k, real); });
  }
}

void write_all(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    // Stops silently on error; the parent then gets a short result, usually without its D line,
    // and reports the run as unfinished.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

struct ProgramEnded {};

// One start of the program over the keys from `keys[*next]` on, after the walk
// to a main-menu entry. Returns the start's status: the program's own, 0 when
// it handed over to the control program, 3 when the keys ran out (then *cut
// is set and *screen holds the last screen).
int run_program_once(const MonkeyOptions& o, const std::vector<int>& keys, size_t* next, int entry,
                     int64_t* keys_read, bool* cut, std::string* screen) {
  ScriptedSession session;
  const std::vector<int> walk = walk_to_entry(entry);
  for (int k : walk) session.fe().push_key(k);
  // The walk is queued ahead of the run's unread keys, so it is consumed first.
  for (size_t i = *next; i < keys.size(); ++i) session.fe().push_key(keys[i]);
  const size_t pushed = walk.size() + keys.size() - *next;
  std::string program = fs::absolute(o.dir).string() + "/TALHNDH.EXE";
  char* args[] = {program.data(), nullptr};
  int status = 0;
  // Tables, settings and critical-error state are reset so that each start begins like a fresh
  // program and does not inherit the previous start's state.
  tbl_close_all();
  settings = Settings{};
  critical_error = CriticalErrorState{};
  retry_flag = 0;
  try {
    wn_startup();
    start_up(1, args);
    main_menu();
  } catch (const RunEnded& e) {
    // The exit hook sets the status; a normal return from main_menu leaves it 0.
    status = e.status;
  } catch (const ScriptExhausted& e) {
    status = 3;
    *cut = true;
    *screen = e.screen_text();
  }
  // Keys read so far include the walk. With a walk of 3, next at 10 and 50 keys, 43 are pushed; if
  // 12 are left, 31 were read and next moves by 28 to 38. A start that reads less than its walk
  // leaves next unchanged.
  const size_t read = pushed - session.fe().keys_left();
  *keys_read += static_cast<int64_t>(read);
  *next += read > walk.size() ? read - walk.size() : 0;
  if (!*cut) *screen = session.fe().screen_text();
  return status;
}

// A run: the program started again each time it ends, on the same directory,
// until the keys run out, as a collector who keeps coming back would.
[[noreturn]] void child_main(const MonkeyOptions& o, int run, const std::vector<int>& keys, int result_fd,
                             const std::string& stderr_path) {
  // stderr goes to a file so the parent can look for sanitizer output.
  int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err >= 0) ::dup2(err, 2);
  ::alarm(static_cast<unsigned>(o.time_limit_seconds));
  select_edition(kHockeyEdition);
  // Ending or handing over to the control program becomes an exception, so the loop below can
  // restart the program instead of the process exiting.
  set_exit_hook([](int status) { throw RunEnded{status}; });
  set_replace_hook([](const std::string&) { throw RunEnded{0}; });
  install_screens();
  if (o.after_install) o.after_install();
  wrap_screens();
  std::string result, screen;
  int64_t keys_read = 0;
  size_t next = 0;
  bool cut = false;
  try {
    for (int start = 0; !cut; ++start) {
      const size_t n = sizeof kDestinations / sizeof *kDestinations;
      // The destination cycles with run plus start, so successive starts and runs try screen,
      // file, printer and serial output in turn.
      if (!set_destination(o.dir, kDestinations[static_cast<size_t>(run + start) % n])) {
        result += "X TALHND.CFG cannot be opened or written before a start\n";
        break;
      }
      // The menu entry to walk to cycles through 0 to 8 the same way; at 0 the start begins at the
      // main menu.
      int status = run_program_once(o, keys, &next, (run + start) % 9, &keys_read, &cut, &screen);
      result += "S " + std::to_string(status) + "\n";
      result += g_events;
      g_events.clear();
    }
  } catch (const std::exception& e) {
    result += "X uncaught exception: " + std::string(e.what()) + "\n";
  }
  if (cut && g_inside) result += "I " + std::to_string(g_inside) + " " + g_inside_file + "\n";
  result += "R " + std::to_string(keys_read) + "\n";
  // The D line marks a complete report; everything after the marker is the last screen, read
  // verbatim.
  result += "D\n--screen--\n" + screen;
  write_all(result_fd, result);
  ::_exit(0);
}

// ---------------------------------------------------------------- the parent

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is retried; the loop ends at end of file, once the child has
    // exited and closed its end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool make_demo(const MonkeyOptions& o, std::string* why) {
  std::error_code ec;
  fs::remove_all(o.dir, ec);
  fs::create_directories(o.dir, ec);
  SampleSources src;
  SampleEdition sample;
  SampleOptions opt;
  opt.scale = o.sample_scale;
  opt.demo = true;
  if (!load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/hockey", &src, why) ||
      !build_sample(src, current_edition(), opt, &sample, why) || !write_sample(sample, o.dir, why))
    return false;
  for (const char* name : {"TALHNDH.EXE", "TALHND.EXE"}) std::ofstream(o.dir + "/" + name) << "MZ";
  fs::create_directories(o.dir + "/dosdevices", ec);
  // Empty device files make printer and serial output land in plain files.
  for (const char* dev : {"lpt1", "lpt2", "lpt3", "prn", "com1", "com2", "com3"})
    std::ofstream(o.dir + "/dosdevices/" + dev);
  return true;
}

// How far a set's stored totals are excused: any mismatch after its quick
// entry was cut off; after a completed Update All Data Files only the case
// the update leaves alone, a set whose tables give no copies.
enum class Excuse { kAny, kNoCopiesOnly };

struct Ledger {
  std::map<std::string, Excuse> sets;  // by work-file name
  bool personal = false;

  void apply(char what, int code, const std::string& file) {
    // Codes are main-menu entry numbers as logged by tracked; a completed screen 2 clears the
    // excuse for its work file.
    if (what == 'L' && code == 2) sets.erase(file);  // saved afresh from the whole set
    if (what == 'L' && code == 5) personal = false;
    if (what == 'L' && code == 7) {
      for (auto& [name, excuse] : sets) excuse = Excuse::kNoCopiesOnly;
      personal = false;
    }
    if (what == 'I' && code == 3) sets[file] = Excuse::kAny;
    if (what == 'I' && code == 5) personal = true;
  }

  // True when a checker line is a totals mismatch this ledger excuses.
  bool excuses(const std::string& problem) const {
    // A personal-totals mismatch is excused only while a cut-off in screen 5 has not since been
    // followed by a completed 5 or 7.
    if (personal && problem.rfind(personal_totals_name() + ": totals", 0) == 0) return true;
    size_t open = problem.find(" (");
    size_t close = problem.find("): totals ");
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    // Takes the set name between the first " (" and "): totals ". A ledger entry matches when the
    // name starts with that entry's work-file name; an empty name is skipped because it would
    // match every set.
    std::string set = problem.substr(open + 2, close - open - 2);
    for (const auto& [name, excuse] : sets) {
      if (name.empty() || set.rfind(name, 0) != 0) continue;
      if (excuse == Excuse::kAny) return true;
      // A kNoCopiesOnly entry excuses only the mismatch where the tables give nothing at all.
      if (problem.find("the tables give 0 cents, 0 cards") != std::string::npos) return true;
    }
    return false;
  }
};

struct RunOutcome {
  bool finished = false;      // the child reported its end
  std::vector<int> statuses;  // of each start of the program
  int64_t keys_read = 0;
  std::string error;  // what stopped the run short
  std::string screen;
  std::vector<std::string> events;
};

RunOutcome parse_outcome(const std::string& text) {
  RunOutcome out;
  size_t screen_at = text.find("--screen--\n");
  std::istringstream in(text.substr(0, screen_at));
  std::string line;
  while (std::getline(in, line)) {
    // D is checked before the length test, because a one-character line is otherwise skipped.
    if (line == "D") out.finished = true;
    if (line.size() < 2) continue;
    if (line[0] == 'R')
      out.keys_read = std::atoll(line.c_str() + 2);
    else if (line[0] == 'S')
      out.statuses.push_back(std::atoi(line.c_str() + 2));
    else if (line[0] == 'X')
      out.error = line.substr(2);
    else
      out.events.push_back(line);
  }
  // 11 is the length of "--screen--\n"; without a marker, the whole text was parsed as lines and
  // the screen stays empty.
  if (screen_at != std::string::npos) out.screen = text.substr(screen_at + 11);
  return out;
}

std::string sanitizer_report(const std::string& err) {
  for (const char* mark :
       {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
    size_t at = err.find(mark);
    if (at != std::string::npos) {
      // The excerpt starts at the beginning of the line holding the first marker in list order,
      // not the earliest marker in the text, and is capped at 1500 characters.
      size_t from = err.rfind('\n', at);
      from = from == std::string::npos ? 0 : from + 1;
      return err.substr(from, 1500);
    }
  }
  return "";
}

}  // namespace

std::string MonkeyReport::summary() const {
  std::ostringstream s;
  s << runs << " runs, " << starts << " starts of the program, " << keys_read << " keys read (" << keys_pushed
    << " pushed) in " << seconds << " s";
  // The rate is printed only for a positive time, so there is no division by zero.
  if (seconds > 0) s << ", " << static_cast<int64_t>(static_cast<double>(keys_read) / seconds) << " keys/s";
  s << "\nrun statuses:";
  for (const auto& [st, n] : statuses) s << " " << st << "x" << n;
  s << "\nscreens entered/left normally:";
  for (const auto& [code, n] : screens_entered) {
    auto left = screens_left.find(code);
    // A screen that was never left normally shows 0 after the slash.
    s << " " << code << ":" << n << "/" << (left == screens_left.end() ? 0 : left->second);
  }
  s << "\nruns cut off inside a screen: " << runs_cut_in_screen << "; checks " << checks
    << "; totals excused after a cut-off entry: " << excused_totals;
  s << "\nfailures: " << failures.size() << "\n";
  for (const std::string& f : failures) s << "  " << f << "\n";
  return s.str();
}

MonkeyReport run_monkey(const MonkeyOptions& o) {
  MonkeyReport report;
  const auto start = std::chrono::steady_clock::now();
  select_edition(kHockeyEdition);
  std::string why;
  if (!make_demo(o, &why)) {
    report.failures.push_back("cannot write the DEMO sample: " + why);
    return report;
  }
  const std::string err_path = o.dir + ".stderr";
  Ledger ledger;
  for (int run = 0; run < o.max_runs && report.keys_read < o.key_target; ++run) {
    // Runs share the directory and the ledger, so a replay repeats every run up to and including
    // this one.
    const std::string where = "seed " + std::to_string(o.seed) + " run " + std::to_string(run) +
                              " (replay: talhnd_monkey DIR --seed " + std::to_string(o.seed) + " --runs " +
                              std::to_string(run + 1) + " --mean " + std::to_string(o.mean_keys_per_run) +
                              ")";
    std::vector<int> keys = plan_keys(o, run);
    report.keys_pushed += static_cast<int64_t>(keys.size());
    int fds[2];
    if (::pipe(fds) != 0) {
      report.failures.push_back(where + ": no pipe");
      break;
    }
    // Buffered output is flushed before fork so that the child does not write it a second time.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      child_main(o, run, keys, fds[1], err_path);
    }
    ::close(fds[1]);
    // The pipe is drained before waiting, so a child with more output than the pipe holds is not
    // left blocked on its write.
    std::string text = read_all(fds[0]);
    ::close(fds[0]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    ++report.runs;
    RunOutcome out = parse_outcome(text);
    std::string err = file_text(err_path);
    std::string sanitizer = sanitizer_report(err);
    // A sanitizer report fails the run even if the child exited normally, and it is checked before
    // the signal.
    if (!sanitizer.empty()) {
      report.failures.push_back(where + ": sanitizer report:\n" + sanitizer);
      break;
    }
    if (WIFSIGNALED(wstatus)) {
      int sig = WTERMSIG(wstatus);
      report.failures.push_back(where +
                                (sig == SIGALRM
                                     ? ": still running after " + std::to_string(o.time_limit_seconds) +
                                           " s (a loop that reads no key)"
                                     : ": killed by signal " + std::to_string(sig)) +
                                (err.empty() ? "" : "\n" + err.substr(0, 1500)));
      break;
    }
    if (!out.finished) {
      report.failures.push_back(where + ": the run ended without reaching its end (exit " +
                                std::to_string(WEXITSTATUS(wstatus)) + ")\n" + err.substr(0, 1500));
      break;
    }
    if (!out.error.empty()) {
      report.failures.push_back(where + ": " + out.error + "\n" + out.screen);
      break;
    }
    report.keys_read += out.keys_read;
    report.starts += static_cast<int64_t>(out.statuses.size());
    for (int st : out.statuses) ++report.statuses[st];
    for (const std::string& e : out.events) {
      char what = e[0];
      int code = std::atoi(e.c_str() + 2);
      size_t sp = e.find(' ', 2);
      // An event line is "E 3 NAME": the code starts at offset 2, and the file is whatever follows
      // the next space, possibly empty.
      std::string file = sp == std::string::npos ? "" : e.substr(sp + 1);
      if (what == 'E') ++report.screens_entered[code];
      if (what == 'L') ++report.screens_left[code];
      if (what == 'I') ++report.runs_cut_in_screen;
      ledger.apply(what, code, file);
    }
    if (o.verbose)
      std::fprintf(stderr, "run %d: %zu keys, %lld read, %zu starts\n", run, keys.size(),
                   static_cast<long long>(out.keys_read), out.statuses.size());
    // The final run is checked even when it does not fall on a check_every multiple.
    bool last = report.keys_read >= o.key_target || run + 1 >= o.max_runs;
    if (o.check_every > 0 && ((run + 1) % o.check_every == 0 || last)) {
      ++report.checks;
      CheckResult check = check_edition(o.dir, current_edition());
      std::string unexplained;
      for (const std::string& p : check.problems) {
        // Each excused problem is counted; any unexcused one fails the run and stops the whole
        // monkey.
        if (ledger.excuses(p))
          ++report.excused_totals;
        else
          unexplained += "    " + p + "\n";
      }
      if (!unexplained.empty()) {
        report.failures.push_back(where + ": the tables no longer agree:\n" + unexplained +
                                  "  last screen:\n" + out.screen);
        break;
      }
    }
  }
  std::error_code ec;
  fs::remove(err_path, ec);
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}
