// The ncurses front end.
#include "platform/terminal/terminal_front_end.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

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

// The terminal back as it was: cursor shown, normal mode. Also what a fatal
// signal does before the signal is raised again.
void restore_terminal() {
  if (!g_active) return;
  g_active = false;
  curs_set(1);
  endwin();
  const std::string& console = vid_console_text();
  bool printable = false;
  for (char c : console) printable = printable || (c != '\a' && c != '\r' && c != '\n');
  // Text the program wrote to the console (a message before it ends) would
  // vanish with the screen; repeat it where it stays.
  if (printable) {
    const std::string text = cp437_to_utf8(console);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

void on_fatal_signal(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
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
  // Reads what the terminal has (waiting for the first input when `wait`),
  // decodes it and queues the keys. False when nothing came.
  bool fill_queue(bool wait);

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
};

void TerminalFrontEnd::start() {
  std::setlocale(LC_ALL, "");
  // Numbers are formatted for tables and reports with a decimal point, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  // A short Esc delay, as Esc leaves every screen; the user's own ESCDELAY wins.
  if (std::getenv("ESCDELAY") == nullptr) ESCDELAY = 25;
  initscr();
  g_active = true;
  std::atexit(restore_terminal);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT}) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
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
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2552: case 0x2553: case 0x2554: return ACS_ULCORNER;
    case 0x2510: case 0x2555: case 0x2556: case 0x2557: return ACS_URCORNER;
    case 0x2514: case 0x2558: case 0x2559: case 0x255A: return ACS_LLCORNER;
    case 0x2518: case 0x255B: case 0x255C: case 0x255D: return ACS_LRCORNER;
    case 0x251C: case 0x255E: case 0x255F: case 0x2560: return ACS_LTEE;
    case 0x2524: case 0x2561: case 0x2562: case 0x2563: return ACS_RTEE;
    case 0x252C: case 0x2564: case 0x2565: case 0x2566: return ACS_TTEE;
    case 0x2534: case 0x2567: case 0x2568: case 0x2569: return ACS_BTEE;
    case 0x253C: case 0x256A: case 0x256B: case 0x256C: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x2580: case 0x258C: case 0x2590: case 0x25A0: return ACS_BLOCK;
    case 0x2191: case 0x25B2: return ACS_UARROW;
    case 0x2193: case 0x25BC: return ACS_DARROW;
    case 0x2190: case 0x25C4: return ACS_LARROW;
    case 0x2192: case 0x25BA: return ACS_RARROW;
    case 0x2022: case 0x2219: case 0x00B7: return ACS_BULLET;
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
  char line[160];
  std::snprintf(line, sizeof line, "This program needs a terminal of at least %dx%d; this one is %dx%d.",
                kScreenCols, kScreenRows, COLS, LINES);
  mvaddnstr(0, 0, line, COLS);
  mvaddnstr(1, 0, "Please enlarge the window.", COLS);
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

bool TerminalFrontEnd::fill_queue(bool wait) {
  std::vector<TermInput> batch;
  bool resized = false;
  timeout(wait ? -1 : 0);
  for (;;) {
    wint_t value = 0;
    const int status = get_wch(&value);
    if (status == ERR) break;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      resized = true;  // repaint once, after whatever else arrived
    } else {
      batch.push_back(TermInput{status == KEY_CODE_YES, static_cast<uint32_t>(value)});
    }
    timeout(0);  // take what arrived together, no more
  }
  if (resized) full_repaint();
  // Keys typed while the screen cannot be shown are dropped: nobody saw what they answered.
  if (!large_enough()) return false;
  for (int k : decode_keys(batch)) keys_.push_back(k);
  return !keys_.empty();
}

int TerminalFrontEnd::read_key() {
  while (keys_.empty()) fill_queue(true);
  const int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalFrontEnd::key_waiting() { return !keys_.empty() || fill_queue(false); }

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
