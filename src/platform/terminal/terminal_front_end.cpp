// The ncurses front end.
#include "platform/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/terminal/terminal_colour.h"
#include "platform/textwin/cp437.h"
#include "platform/textwin/textwin.h"

namespace {

bool g_active = false;
bool g_utf8 = false;

// SIGHUP and SIGTERM only say that the terminal is lost: the key reader
// notices it and the program saves and ends in its own time. The pipe wakes
// a reader waiting for input.
volatile sig_atomic_t g_lost_signal = 0;
int g_signal_pipe[2] = {-1, -1};

void on_lost_signal(int /*sig*/) {
  const int saved = errno;
  g_lost_signal = 1;
  if (g_signal_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  }
  errno = saved;
}

// The terminal back as it was: cursor shown, normal mode. Also what a fatal
// signal does before the signal is raised again.
void restore_terminal() {
  if (!g_active) return;
  g_active = false;
  curs_set(1);
  endwin();
  // Text the program wrote to the console (a message before it ends) would
  // vanish with the screen; repeat it where it stays.
  const std::string text = console_text_for_terminal(vid_console_text(), g_utf8);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

void on_fatal_signal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_signal_handlers() {
  if (::pipe2(g_signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_signal_pipe[0] = g_signal_pipe[1] = -1;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT}) {
    struct sigaction sa {};
    sa.sa_handler = (sig == SIGTERM || sig == SIGHUP) ? on_lost_signal : on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  void start();
  void present(const Screen& screen) override;
  int read_key() override;
  bool key_waiting() override;
  void bell() override { beep(); }
  void shutdown() override { restore_terminal(); }

 private:
  bool large_enough() const { return LINES >= kScreenRows && COLS >= kScreenCols; }
  void draw_cell(int row, int col, Cell cell);
  attr_t attributes(uint8_t attr, short* pair);
  void show_size_notice();
  void full_repaint();
  // Waits up to `timeout_ms` (-1: for ever) until the terminal has input or
  // is lost; true when there is input to read.
  bool wait_for_input(int timeout_ms);
  // Reads what the terminal has without waiting, decodes it and queues the
  // keys. Returns how many inputs came (keys, resizes, parts of sequences).
  int fill_queue();
  // One look at the terminal: input read and queued, or the loss noticed.
  void poll_terminal(int timeout_ms);

  bool utf8_ = false;
  ColourMode colour_mode_ = ColourMode::kMono;
  short pairs_[16][8] = {};  // allocated colour pairs, 0: not yet
  int next_pair_ = 1;
  Screen shown_;          // what the terminal holds
  Screen latest_;         // what the program last presented
  bool repaint_ = true;   // the terminal's contents are unknown
  int notice_lines_ = 0;  // the size the notice was shown for, 0: not shown
  int notice_cols_ = 0;
  std::deque<int> keys_;
  bool lost_ = false;       // no key can come any more
  int empty_readings_ = 0;  // input announced and none read, in a row
};

void TerminalFrontEnd::start() {
  std::setlocale(LC_ALL, "");
  // Numbers are formatted for tables and reports with a decimal point, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  g_utf8 = utf8_;
  const std::string refusal = terminal_type_refusal();
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::exit(1);
  }
  // A short Esc delay, as Esc leaves every screen; the user's own ESCDELAY wins.
  if (std::getenv("ESCDELAY") == nullptr) ESCDELAY = 25;
  initscr();
  g_active = true;
  std::atexit(restore_terminal);
  install_signal_handlers();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
  }
  colour_mode_ = choose_colour_mode(std::getenv("NO_COLOR"), has_colors(), has_colors() ? COLORS : 0);
  repaint_ = true;
}

attr_t TerminalFrontEnd::attributes(uint8_t attr, short* pair) {
  const TermStyle s = style_of(attr, colour_mode_);
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.reverse) a |= A_REVERSE;
  if (s.blink) a |= A_BLINK;
  *pair = 0;
  if (colour_mode_ != ColourMode::kMono) {
    short& p = pairs_[attr & 0x0F][(attr >> 4) & 7];
    if (p == 0 && next_pair_ < COLOR_PAIRS) {
      p = static_cast<short>(next_pair_++);
      init_pair(p, static_cast<short>(s.fg), static_cast<short>(s.bg));
    }
    *pair = p;
  }
  return a;
}

// Code page 437 in a non-UTF-8 locale: line drawing, shades and a few signs
// through the terminal's alternate characters, ASCII for the rest.
chtype acs_glyph(uint8_t code) {
  const char32_t u = cp437_to_unicode(code);
  if (u < 128) return u;
  switch (u) {
    case 0x2500:
    case 0x2550: return ACS_HLINE;
    case 0x2502:
    case 0x2551: return ACS_VLINE;
    case 0x250C:
    case 0x2552:
    case 0x2553:
    case 0x2554: return ACS_ULCORNER;
    case 0x2510:
    case 0x2555:
    case 0x2556:
    case 0x2557: return ACS_URCORNER;
    case 0x2514:
    case 0x2558:
    case 0x2559:
    case 0x255A: return ACS_LLCORNER;
    case 0x2518:
    case 0x255B:
    case 0x255C:
    case 0x255D: return ACS_LRCORNER;
    case 0x251C:
    case 0x255E:
    case 0x255F:
    case 0x2560: return ACS_LTEE;
    case 0x2524:
    case 0x2561:
    case 0x2562:
    case 0x2563: return ACS_RTEE;
    case 0x252C:
    case 0x2564:
    case 0x2565:
    case 0x2566: return ACS_TTEE;
    case 0x2534:
    case 0x2567:
    case 0x2568:
    case 0x2569: return ACS_BTEE;
    case 0x253C:
    case 0x256A:
    case 0x256B:
    case 0x256C: return ACS_PLUS;
    case 0x2591:
    case 0x2592:
    case 0x2593: return ACS_CKBOARD;
    case 0x2588:
    case 0x2584:
    case 0x2580:
    case 0x258C:
    case 0x2590:
    case 0x25A0: return ACS_BLOCK;
    case 0x2191:
    case 0x25B2: return ACS_UARROW;
    case 0x2193:
    case 0x25BC: return ACS_DARROW;
    case 0x2190:
    case 0x25C4: return ACS_LARROW;
    case 0x2192:
    case 0x25BA: return ACS_RARROW;
    case 0x2022:
    case 0x2219:
    case 0x00B7: return ACS_BULLET;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x2264: return ACS_LEQUAL;
    case 0x2265: return ACS_GEQUAL;
    case 0x03C0: return ACS_PI;
    case 0x00A3: return ACS_STERLING;
    case 0x00A0: return ' ';
    default: return '?';
  }
}

void TerminalFrontEnd::draw_cell(int row, int col, Cell cell) {
  short pair = 0;
  const attr_t a = attributes(cell.attr, &pair);
  if (utf8_) {
    wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, wc, a, pair, nullptr);
    mvadd_wch(row, col, &cc);
  } else {
    mvaddch(row, col, acs_glyph(cell.ch) | a | COLOR_PAIR(pair));
  }
}

void TerminalFrontEnd::show_size_notice() {
  erase();
  attrset(A_NORMAL);
  const std::vector<std::string> lines = size_notice(COLS, LINES);
  for (size_t r = 0; r < lines.size(); ++r) mvaddnstr(static_cast<int>(r), 0, lines[r].c_str(), COLS);
  curs_set(0);
  refresh();
}

void TerminalFrontEnd::full_repaint() {
  repaint_ = true;
  present(latest_);
}

void TerminalFrontEnd::present(const Screen& screen) {
  latest_ = screen;
  if (!g_active) return;
  if (!large_enough()) {
    // Shown once per size: the program may go on drawing meanwhile.
    if (!repaint_ || notice_lines_ != LINES || notice_cols_ != COLS) show_size_notice();
    notice_lines_ = LINES;
    notice_cols_ = COLS;
    repaint_ = true;
    return;
  }
  notice_lines_ = notice_cols_ = 0;
  if (repaint_) clear();  // erases what the terminal showed before, notice included
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      if (repaint_ || !(screen.cells[r][c] == shown_.cells[r][c])) draw_cell(r, c, screen.cells[r][c]);
  repaint_ = false;
  shown_ = screen;
  if (screen.cursor_visible) {
    move(screen.cursor_row, screen.cursor_col);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

bool TerminalFrontEnd::wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  const int n = ::poll(fds, g_signal_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  const int poll_errno = errno;
  if (g_signal_pipe[0] >= 0 && (fds[1].revents & POLLIN) != 0) {
    char drain[16];
    while (::read(g_signal_pipe[0], drain, sizeof drain) > 0) {}
  }
  if (g_lost_signal) lost_ = true;
  if (n < 0) {
    // A signal (a resize, say) ends the wait: ncurses reports the resize on the next read.
    if (poll_errno != EINTR) lost_ = true;
    return false;
  }
  const short got = fds[0].revents;
  // A hung-up terminal, a closed pty master: what was typed before still counts.
  if ((got & (POLLHUP | POLLERR | POLLNVAL)) != 0) lost_ = true;
  return (got & POLLIN) != 0;
}

int TerminalFrontEnd::fill_queue() {
  std::vector<TermInput> batch;
  bool resized = false;
  int inputs = 0;
  timeout(0);  // take what arrived together, no more
  for (;;) {
    wint_t value = 0;
    const int status = get_wch(&value);
    if (status == ERR) break;
    ++inputs;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      resized = true;  // repaint once, after whatever else arrived
    } else {
      batch.push_back(TermInput{status == KEY_CODE_YES, static_cast<uint32_t>(value)});
    }
  }
  if (resized) full_repaint();
  // Keys typed while the screen cannot be shown are dropped: nobody saw what they answered.
  if (!large_enough()) return inputs;
  for (int k : decode_keys(batch)) keys_.push_back(k);
  return inputs;
}

void TerminalFrontEnd::poll_terminal(int timeout_ms) {
  if (lost_) return;
  const bool readable = wait_for_input(timeout_ms);
  // Even after an interrupted wait: a resize is read as a key code.
  const int inputs = fill_queue();
  if (inputs > 0 || !readable) {
    empty_readings_ = 0;
    return;
  }
  // Input announced and nothing to read is the end of the terminal's input
  // (a hang-up reads as end of file). Asked twice, so that one stray wake-up
  // never ends a run.
  int waiting = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0) {
    if (++empty_readings_ >= 2) lost_ = true;
  }
}

int TerminalFrontEnd::read_key() {
  while (keys_.empty()) {
    if (lost_) return kTerminalLost;
    poll_terminal(-1);
  }
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalFrontEnd::key_waiting() {
  if (!keys_.empty() || lost_) return true;
  poll_terminal(0);
  return !keys_.empty() || lost_;
}

TerminalFrontEnd g_terminal;

}  // namespace

FrontEnd* terminal_start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "This program runs on a terminal; its standard input and output must be one.\n");
    std::exit(1);
  }
  g_terminal.start();
  set_front_end(&g_terminal);
  return &g_terminal;
}
