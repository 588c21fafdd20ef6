#include "reports/report_channel.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/edition.h"
#include "platform/dos/cups_printer.h"
#include "platform/dos/devices.h"
#include "platform/dos/file_io.h"
#include "platform/textwin/console.h"
#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

ReportChannel report_channel;

namespace {

ReportChannel& ch = report_channel;
ReportClock g_clock;

constexpr int kEscChar = 27;
constexpr const char* kPrinterError = "Printer error.  Check that the printer is online and ready.";

// The title between the date and the time of each edition's header line.
const char* const kHeaderTitles[4] = {
    "                 TALLYHOUND - BASEBALL EDITION                     ",
    "                 TALLYHOUND - FOOTBALL EDITION                     ",
    "                  TALLYHOUND - HOCKEY EDITION                      ",
    "                TALLYHOUND - BASKETBALL EDITION                    ",
};

const std::string kExistsRule(23, '\xC4');
const MenuTable kFileExistsMenu = {
    menu_heading(0, 0, "  File Already Exists"),
    menu_heading(1, 0, kExistsRule.c_str()),
    {2, 3, " Overwrite File ", 1},
    {3, 3, " Append to File ", 2},
    {4, 3, " Cancel Report  ", 3},
};

std::tm clock_now() {
  if (g_clock) return g_clock();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Only the first four characters of PRINTER choose the file or the screen.
bool printer_is(const char* word) { return std::strncmp(settings.PRINTER.c_str(), word, 4) == 0; }

void set_line(const std::string& text) {
  std::memset(ch.line_buffer, 0, sizeof ch.line_buffer);
  std::memcpy(ch.line_buffer, text.data(), std::min(text.size(), sizeof ch.line_buffer - 1));
}

void clear_line() { std::memset(ch.line_buffer, 0, sizeof ch.line_buffer); }

// Ports and files receive DOS text: every line end as carriage return and line feed.
std::string dos_text(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A destination whose opening failed, kept so that the retry the printer
// error offers opens it again: a diskette put back or a printer switched on
// then receives the report. Empty when there is nothing to open again (an
// invalid file name stays failed).
struct Reopen {
  std::string host;
  int flags = 0;
};
Reopen g_reopen;

// The line after the header is the report's title; a spooler names the job
// after it.
bool g_title_line = false;

int open_destination(const std::string& host, int flags) {
  int fd = file_open_host(host, flags, 0644);
  g_reopen = fd >= 0 ? Reopen{} : Reopen{host, flags};
  return fd;
}

// Writes the DOS text `out` from byte `*sent` on; `*sent` then counts every
// byte that got out, so that after a failure (a full disk, a printer that
// went off line part way through a line) the retry sends only the rest.
bool write_destination(const std::string& out, std::size_t* sent) {
  if (ch.handle == kFailedHandle && !g_reopen.host.empty()) {
    const int fd = open_destination(g_reopen.host, g_reopen.flags);
    if (fd >= 0) {
      // A port is opened without waiting for it, then written as usual.
      const int fl = ::fcntl(fd, F_GETFL);
      if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
      ch.handle = fd;
    }
  }
  if (ch.handle < 0) return false;
  std::size_t put = 0;
  const bool ok = file_write(ch.handle, out.data() + *sent, out.size() - *sent, &put);
  *sent += put;
  return ok;
}

bool write_destination(const std::string& out) {
  std::size_t sent = 0;
  return write_destination(out, &sent);
}

// Report files are written in blocks: a write() for each line cost several
// times the formatting of the line. Ports and the screen still get each line
// as it comes, so that a printer error or a screen pause shows at the line
// it always did. The block is written when it fills, when the report ends
// and when it is abandoned, and a failed write of it offers retry or Esc as
// a failed line does: nothing counts as written that did not get out.
constexpr std::size_t kFileBlock = 64 * 1024;
std::string g_file_block;
std::size_t g_file_block_sent = 0;  // of the block being written, the bytes out

// A lost terminal ends the run without report_end: what the report wrote so
// far still reaches the file, once and without asking. The guard is never
// destroyed at exit, where the list it would leave may be gone already.
std::optional<HangUpGuard>& g_hang_up = *new std::optional<HangUpGuard>;

bool buffering() { return ch.destination == ReportDestination::File && ch.handle >= 0; }

// Appends `text` as DOS text (every line end as carriage return and line feed).
void append_dos_text(std::string& out, const char* text, bool line_end) {
  for (const char* p = text; *p != '\0'; ++p) {
    const char* nl = std::strchr(p, '\n');
    if (nl == nullptr) {
      out.append(p);
      break;
    }
    out.append(p, nl).append("\r\n");
    p = nl;
  }
  if (line_end) out.append("\r\n");
}

void close_handle() {
  if (ch.handle >= 0) file_close(ch.handle);
  ch.handle = kNoHandle;
}

// The printer error in the error box; the key that dismissed it.
int printer_error_key() {
  Window* box = wn_create(0, 15, 5, 68, 3, error_colour, error_colour);
  if (!box) {
    // Without room for the box the message still reaches the user.
    dos_print(std::string("\a") + kPrinterError + "\r\n");
    return kb_getkey();
  }
  wn_locate(box, 1, 2);
  wn_printf(box, "%s", kPrinterError);
  int key = kb_getkey();
  wn_close(box);
  return key;
}

// Sends `out` from byte `*sent` on, offering retry or Esc after each
// failure; a retry sends only what did not get out. Esc abandons the report.
void send(const std::string& out, std::size_t* sent) {
  while (!write_destination(out, sent)) {
    if (kb_char(printer_error_key()) == kEscChar) {
      ch.abandoned = true;
      ch.printer_abandoned = true;
      break;
    }
  }
}

void send(const std::string& out) {
  std::size_t sent = 0;
  send(out, &sent);
}

// What got out is counted as it goes, so that a hang-up at the printer error
// writes the rest of the block, and nothing of it twice.
void flush_file_block() {
  if (g_file_block.empty()) return;
  g_file_block_sent = 0;
  send(g_file_block, &g_file_block_sent);
  g_file_block.clear();
  g_file_block_sent = 0;
}

// Keys typed while the report runs are not kept for later; Esc among them
// abandons the report.
void discard_waiting_keys() {
  while (kb_keywaiting())
    if (kb_char(kb_getkey()) == kEscChar) ch.abandoned = true;
}

// ---- the destinations --------------------------------------------------

void ask_file_name() {
  Window* w = wn_create(0, 16, 23, 32, 3, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  wn_puts(w, 1, 23, ".TXT");
  std::string name = settings.PRTFILE;
  // Enter, Esc or any other key that ends the field keeps what it holds.
  wn_gtext(2, w, 1, 4, "File name: ", highlight_colour, ' ', 8, name);
  settings.PRTFILE = name;
  wn_close(w);
}

// 1 overwrite, 2 append, 3 cancel (Esc too).
int ask_file_exists() {
  const int code = popup_menu_or_end(16, 23, 23, 5, kFileExistsMenu);
  return code == 1 || code == 2 ? code : 3;
}

void open_report_file() {
  if (!ch.file_chosen) {
    ask_file_name();
    std::string name = trim_right(settings.PRTFILE);
    if (settings.PRTFILE.empty() || settings.PRTFILE[0] == ' ') name = "REPORT";
    // DOS keeps file names in capitals.
    ch.path = upper(name) + ".TXT";
  }
  const std::string name = ch.path.substr(0, ch.path.size() - 4);
  if (!valid_report_file_name(name)) {
    ch.handle = kFailedHandle;
    ch.file_chosen = true;
    return;
  }
  const bool exists = probe_file(ch.path) == 0;
  int flags = O_RDWR | O_APPEND;  // a later report of the run, or "Append to File"
  if (exists && !ch.file_chosen) {
    int choice = ask_file_exists();
    if (choice == 3) {
      ch.abandoned = true;
      ch.file_cancelled = true;
      ch.file_chosen = true;  // nothing opened; the run asks no more
      return;
    }
    if (choice == 1) flags = O_RDWR | O_TRUNC;
  } else if (!exists && !ch.file_chosen) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  }
  int fd = open_destination(dos_find_case(ch.path), flags);
  ch.handle = fd >= 0 ? fd : kFailedHandle;
  ch.file_chosen = true;
}

void open_port(const std::string& device) {
  // Not blocking at the open: a serial line without carrier or a pipe without
  // a reader must not hang the program; writes then wait as usual.
  int fd = open_destination(dos_device_host(device), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    ch.handle = kFailedHandle;
    return;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  ch.handle = fd;
}

void open_screen() {
  close_progress_window();
  ch.screen_window = wn_create(kPageNoBorder, 0, 0, 80, 25, window_colour, border_colour);
  if (!ch.screen_window) fatal_end(FatalMessage::kNoWindow, 0);
  ch.screen_lines = 0;
  ch.screen_col = 0;
  ch.screen_wrapped = false;
}

// ---- screen output -----------------------------------------------------

// Writes at the screen window's cursor. A line that fills the whole row has
// already moved the cursor to the next row, so the line end that follows it
// is not written again: each report line takes the rows the paging counts.
void screen_print(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      if (!ch.screen_wrapped) out += '\n';
      ch.screen_wrapped = false;
      ch.screen_col = 0;
      continue;
    }
    out += c;
    ch.screen_wrapped = ++ch.screen_col == kScreenCols;
    if (ch.screen_wrapped) ch.screen_col = 0;
  }
  wn_printf(ch.screen_window, "%s", out.c_str());
}

void screen_pause() {
  int key;
  if (ch.pause_prompt) {
    wn_puts(ch.screen_window, 23, 75, "PRESS");
    wn_puts(ch.screen_window, 24, 75, "A KEY");
    key = kb_getkey();
    wn_puts(ch.screen_window, 23, 75, "     ");
    wn_puts(ch.screen_window, 24, 75, "     ");
    wn_locate(ch.screen_window, 24, 0);
    ch.screen_col = 0;
    ch.screen_wrapped = false;
  } else {
    key = kb_getkey();
  }
  if (kb_char(key) == kEscChar) ch.abandoned = true;  // the line is still shown
}

std::string closing_text() {
  if (ch.destination == ReportDestination::File) return "\n\n";
  return settings.FF.compare(0, 1, "N") == 0 ? "\n\n" : "\f";
}

}  // namespace

// ---- public ------------------------------------------------------------

void set_report_clock(ReportClock clock) { g_clock = std::move(clock); }

std::string edition_header(int edition_number, const std::tm& when) {
  if (edition_number < 1 || edition_number > 4) return {};
  char buf[100];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02u%s%02u:%02u", static_cast<unsigned>(when.tm_mon + 1),
                static_cast<unsigned>(when.tm_mday), static_cast<unsigned>((when.tm_year + 1900) % 100),
                kHeaderTitles[edition_number - 1], static_cast<unsigned>(when.tm_hour),
                static_cast<unsigned>(when.tm_min));
  return buf;
}

bool valid_report_file_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr) return false;
  }
  return true;
}

void report_reset_run() {
  ch.abandoned = false;
  ch.file_cancelled = false;
  ch.printer_abandoned = false;
  ch.file_chosen = false;
  ch.pause_prompt = false;
}

void report_begin() {
  ch.handle = kNoHandle;
  g_reopen = Reopen{};
  // A report cut short without report_end (a test's script running out)
  // leaves nothing for this one to write.
  g_file_block.clear();
  g_file_block_sent = 0;
  g_file_block.reserve(kFileBlock + 2 * sizeof ch.line_buffer);
  g_hang_up.reset();
  const std::tm now = clock_now();
  const std::string device = trim_right(settings.PRINTER);
  if (printer_is("FILE")) {
    ch.destination = ReportDestination::File;
    open_report_file();
  } else if (printer_is("SCRN")) {
    ch.destination = ReportDestination::Screen;
    open_screen();
  } else {
    ch.destination = ReportDestination::Port;
    open_port(device);
  }
  if (ch.handle == kFailedHandle) {
    // The report goes on: every write then fails and offers retry or Esc.
    show_error_box("Printing error.  Cannot open " + device + ".");
  }
  if (ch.destination == ReportDestination::File) {
    g_hang_up.emplace([] {
      if (buffering() && g_file_block.size() > g_file_block_sent)
        write_destination(g_file_block, &g_file_block_sent);
      g_file_block.clear();
      g_file_block_sent = 0;
    });
  }
  set_line(edition_header(current_edition().number, now));
  report_line(false);
  g_title_line = true;
}

void report_line(bool raw) {
  if (std::exchange(g_title_line, false) && ch.destination == ReportDestination::Port)
    print_job_title(ch.line_buffer);
  discard_waiting_keys();
  if (ch.abandoned) {
    // The lines before the Esc are written, as they were when each line
    // went out at once.
    flush_file_block();
    clear_line();
    return;
  }
  if (buffering()) {
    append_dos_text(g_file_block, ch.line_buffer, !raw);
    if (g_file_block.size() >= kFileBlock) flush_file_block();
  } else if (ch.destination != ReportDestination::Screen) {
    std::string text = ch.line_buffer;
    if (!raw) text += '\n';
    send(dos_text(text));
  } else {
    if (++ch.screen_lines >= 25) {
      screen_pause();
      ch.screen_lines = 0;
    }
    screen_print(std::string("\n") + ch.line_buffer);
  }
  clear_line();
}

void report_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(ch.line_buffer, sizeof ch.line_buffer, format, args);
  va_end(args);
  report_line(false);
}

void report_end_run() {
  while (!print_run_end()) {
    if (kb_char(printer_error_key()) == kEscChar) {
      ch.abandoned = true;
      ch.printer_abandoned = true;
      print_job_cancel();
    }
  }
}

void report_end() {
  if (ch.destination == ReportDestination::Screen) {
    if (!ch.abandoned) kb_getkey();  // the finished report stays until a key
    wn_close(ch.screen_window);
    ch.screen_window = nullptr;
    return;
  }
  const std::string closing = closing_text();
  set_line(closing);
  report_line(true);
  flush_file_block();
  g_hang_up.reset();
  if (!ch.abandoned) close_handle();
  close_progress_window();
  if (ch.abandoned && !ch.file_cancelled) {
    // A spooled job is cancelled instead: no half-sent report reaches paper.
    if (ch.destination == ReportDestination::Port) print_job_cancel();
    // An abandoned printout still gets its page ejected, once, without retries.
    if (!write_destination(dos_text(closing)) && !ch.printer_abandoned) printer_error_key();
    clear_line();
    close_handle();
  }
  // A report begun after a cancelled file question appends to the file it
  // named without writing; its handle must not outlive the report.
  close_handle();
}
