#include "core/services.h"

#include <fcntl.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "cards/data_files.h"
#include "core/main_screen.h"
#include "core/messages.h"
#include "platform/dos/console.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

std::string message_buffer;
std::string name_buffer;

namespace {

std::string format_text(const char* format, const char* arg) {
  char buf[200];
  std::snprintf(buf, sizeof buf, format, arg);
  return buf;
}

// The text to show for a failure with `name`: a pending critical error or DOS
// error first, else the request for the diskette.
void compose_failure(const std::string& name) {
  if (!critical_error_text())
    message_buffer = format_text("Insert diskette containing the file %s.", name.c_str());
  if (message_buffer.size() > 99) message_buffer.resize(99);
}

bool can_open_for_reading(const std::string& name) {
  int fd = file_open(name, O_RDONLY);
  if (fd < 0) return false;
  file_close(fd);
  return true;
}

// `text` cut into lines of at most `width` characters, at blanks where it can.
std::vector<std::string> wrap_text(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    std::size_t end = at + width;
    if (end >= text.size()) {
      lines.push_back(text.substr(at));
      break;
    }
    // Break at the last blank that keeps the line within the width; a word
    // longer than a whole line (a long path) is cut where the line ends.
    std::size_t blank = text.rfind(' ', end);
    if (blank != std::string::npos && blank > at) end = blank;
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    at = end;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// The error box's text runs from column 2 and keeps the same margin on the
// right; longer texts take further lines, as many as fit above the status line.
constexpr int kErrorBoxWidth = 68;
constexpr std::size_t kErrorTextWidth = kErrorBoxWidth - 4;
constexpr int kErrorBoxMaxLines = 5;

Window* open_error_box(const std::string& text) {
  std::vector<std::string> lines = wrap_text(text, kErrorTextWidth);
  if (lines.size() > static_cast<std::size_t>(kErrorBoxMaxLines)) lines.resize(kErrorBoxMaxLines);
  // One line keeps the box of three rows with the text in the middle one.
  const int height = static_cast<int>(lines.size()) + 2;
  Window* box = wn_create(0, 15, 5, kErrorBoxWidth, height, error_colour, error_colour);
  if (!box) return nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) wn_puts(box, static_cast<int>(i) + 1, 2, lines[i]);
  // The cursor ends after the text, where writing it would have left it.
  wn_locate(box, static_cast<int>(lines.size()), 2 + static_cast<int>(lines.back().size()));
  return box;
}

Window* open_fatal_window(int n) {
  Window* w = wn_create(0, 10, 5, 70, 3, window_colour, border_colour);
  if (w) wn_puts(w, 1, 2, fatal_message(n));
  return w;
}

// The latest message of the table library: the reason of the refusal that
// comes to be shown.
std::string latest_table_message() {
  std::string last = table_messages();
  if (!last.empty()) last.pop_back();
  auto cut = last.rfind('\n');
  if (cut != std::string::npos) last = last.substr(cut + 1);
  return last;
}

}  // namespace

namespace {
void (*error_box_observer)(const std::string&) = nullptr;
}  // namespace

void set_error_box_observer(void (*observer)(const std::string& text)) { error_box_observer = observer; }

void show_error_box(const std::string& text) {
  if (error_box_observer) error_box_observer(text);
  Window* box = open_error_box(text);
  if (!box) {
    // Without room for the box the message still reaches the user.
    dos_print("\a" + text + "\r\n");
    kb_getkey();
    return;
  }
  kb_getkey();
  wn_close(box);
}

void fatal_exit(int n) {
  Window* w = open_fatal_window(n);
  if (!w) {
    dos_print("\a");
    dos_print(std::string(fatal_message(n)) + "\r\n");
    end_run(0);
  }
  vid_hidecursor();
  kb_getkey();
  wn_close(w);
}

void fatal_end(int n, int status) {
  fatal_exit(n);
  end_run(status);
}

void fatal_end_with_reason(int n, int status) {
  const std::string reason = latest_table_message();
  if (reason.empty()) fatal_end(n, status);
  // Both at once, answered by one key: what failed and why.
  Window* w = open_fatal_window(n);
  Window* box = w ? open_error_box(reason) : nullptr;
  vid_hidecursor();
  if (!box) {
    wn_close(w);
    dos_print("\a");
    dos_print(std::string(fatal_message(n)) + "\r\n" + reason + "\r\n");
    end_run(status);
  }
  kb_getkey();
  wn_close(box);
  wn_close(w);
  end_run(status);
}

int open_or_end(const std::string& name) {
  int ref = tbl_open(name);
  if (ref < 0) refuse_and_end();
  // A field the program uses but the table lacks would read as blank and be
  // written nowhere: totals of 0 would replace the stored ones. The table is
  // refused before anything is read from it or written to it.
  for (const std::string& field : fields_needed(name)) {
    if (fld_ref(field) >= 0) continue;
    report_table_error(name + ": the field " + field + " is missing.");
    tbl_close();
    refuse_and_end();
  }
  return ref;
}

int open_required(const std::string& name) {
  wait_for_file(name);
  return open_or_end(name);
}

int probe_file(const std::string& name) { return can_open_for_reading(name) ? 0 : -1; }

int wait_for_file(const std::string& name) {
  for (;;) {
    retry_flag = 0;
    if (can_open_for_reading(name)) return 0;
    compose_failure(name);
    show_error_box(message_buffer);
    retry_flag = 1;
  }
}

int32_t table_records(const std::string& name) {
  const int before = tbl_selected();
  open_required(name);
  const int32_t n = tbl_reccount();
  tbl_close();
  if (before >= 0) tbl_select(before);
  return n;
}

namespace {

// Writes record r, or appends when r is 0, until it succeeds.
void write_or_append_with_retry(int32_t r) {
  do {
    retry_flag = 0;
    const int32_t count_before = tbl_reccount();
    if (tbl_write(r) != 0) {
      // An append that got as far as the table before failing (its index
      // upkeep, say) is retried as a rewrite of that record, never as a second copy.
      if ((r <= 0 || r > count_before) && tbl_reccount() > count_before) r = tbl_reccount();
      retry_flag = 1;
      compose_failure(tbl_name());
      show_error_box(message_buffer);
    }
  } while (retry_flag);
}

}  // namespace

void write_with_retry(int32_t r) {
  // A record number outside the table is a fault of whoever computed it; the
  // table layer would take it for an append and grow the table with the
  // record in the wrong place, so nothing is written.
  if (r < 1 || r > tbl_reccount()) {
    show_error_box(tbl_name() + ": record " + std::to_string(r) + " is outside the table's " +
                   std::to_string(tbl_reccount()) + " records; nothing was written.");
    return;
  }
  write_or_append_with_retry(r);
}

void append_with_retry() { write_or_append_with_retry(0); }


void show_file_failure(const std::string& name) {
  compose_failure(name);
  show_error_box(message_buffer);
}

int create_index_with_retry(const std::string& name, const std::string& key) {
  for (;;) {
    critical_error.pending = false;
    set_last_dos_error(0);
    const int ref = idx_create(name, key, 0, 0);
    if (ref >= 0) return ref;
    // Only a failing disk is worth asking again; a key the library refuses stays refused.
    if (!critical_error.pending && critical_error.last_dos_error == 0) return ref;
    show_file_failure(name);
  }
}

void pack_with_retry() {
  while (tbl_pack() != 0) {
    compose_failure(tbl_name());
    show_error_box(message_buffer);
  }
}

const char* critical_error_text() {
  if (!critical_error.pending) {
    critical_error.last_dos_error = 0;
    return nullptr;
  }
  int code = critical_error.last_dos_error;
  if (code == kDosDeviceError) {
    const char* t = critical_code_text(critical_error.error_code);
    std::string text = t ? t : "General failure.";
    char buf[120];
    if ((critical_error.device_word & kCharacterDevice) == 0)
      std::snprintf(buf, sizeof buf, "Disk Error on Drive %c: %s",
                    'A' + (critical_error.device_word & 0x0f), text.c_str());
    else
      std::snprintf(buf, sizeof buf, "Device Error: %s", text.c_str());
    message_buffer = buf;
  } else if (code > 88) {
    critical_error.pending = false;
    critical_error.last_dos_error = 0;
    return nullptr;
  } else if (const char* t = dos_error_text(code)) {
    message_buffer = t;
  } else {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Unknown DOS error %d", code);
    message_buffer = buf;
  }
  critical_error.pending = false;
  critical_error.last_dos_error = 0;
  return message_buffer.c_str();
}

namespace {
std::string g_table_messages;
}

void report_table_error(const std::string& message) {
  g_table_messages += message;
  g_table_messages += '\n';
}

const std::string& table_messages() { return g_table_messages; }

void end_run(int status) {
  wn_shutdown();
  if (!g_table_messages.empty()) std::fputs(g_table_messages.c_str(), stderr);
  program_exit(status);
}

void refuse_and_end() {
  // The whole reason: the box takes as many lines as it needs.
  const std::string last = latest_table_message();
  if (!last.empty()) show_error_box(last);
  end_run(1);
}
