#include "core/services.h"

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/main_screen.h"
#include "core/messages.h"
#include "core/popup_menu.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

std::string message_buffer;
std::string name_buffer;

namespace {

constexpr uint16_t kDosAccessDenied = 5;

// The text to show for a failure with `name`: a pending critical error or DOS
// error first, else the request for the diskette. A file that is there but
// may not be opened is no missing diskette: asking for one would send the
// collector looking for a disk while the file's permissions are the cause.
void compose_failure(const std::string& name) {
  const bool denied = critical_error.last_dos_error == kDosAccessDenied;
  const char* text = take_critical_error_text();
  if (denied)
    message_buffer = "Access denied.  Check the permissions of the file " + name + ".";
  else if (!text)
    message_buffer = "Insert diskette containing the file " + name + ".";
  if (message_buffer.size() > 99) message_buffer.resize(99);
}

// A failure code left over from an earlier call (a probe that found nothing)
// must not name the cause of the next failure. A pending critical error keeps
// its code: it is shown with the next failure, as DOS showed it.
void forget_stale_dos_error() {
  if (!critical_error.pending) set_last_dos_error(0);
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

Window* open_fatal_window(FatalMessage n) {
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

int show_error_box(const std::string& text) {
  if (error_box_observer) error_box_observer(text);
  Window* box = open_error_box(text);
  if (!box) {
    // Without room for the box the message still reaches the user.
    dos_print("\a" + text + "\r\n");
    return kb_getkey();
  }
  const int key = kb_getkey();
  wn_close(box);
  return key;
}

void fatal_exit(FatalMessage n) {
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

void fatal_end(FatalMessage n, int status) {
  fatal_exit(n);
  end_run(status);
}

void fatal_end_with_reason(FatalMessage n, int status) {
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

// ---- the way out of a wait -------------------------------------------------

namespace {

int g_leavable = 0;  // screens run by the main menu
int g_unsaved = 0;   // changes held only in memory

// A name with a drive letter is a file on the data drive.
bool on_a_drive(const std::string& name) { return name.size() >= 2 && name[1] == ':'; }

bool way_out_offered(const std::string& name) { return g_leavable > 0 && g_unsaved == 0 && on_a_drive(name); }

const std::string kLeaveRule = " " + std::string(23, '\xC4');
const MenuTable kLeaveMenu = {
    menu_heading(0, 0, "   Stop Waiting?"), menu_heading(1, 0, kLeaveRule.c_str()),
    {2, 3, " Try Again           ", 1},     {3, 3, " Return to Main Menu ", 2},
    {4, 3, " Use Data Drive C    ", 3},
};

// The key hints of the wait, over the screen's own until the key comes.
int wait_key(const std::string& text, bool way_out) {
  Window* hints = wn_create(kPageNoBorder, 24, 0, 80, 1, status_colour, status_colour);
  if (hints) {
    std::string hint = "   Any key-Try again";
    if (way_out)
      hint += settings.data_drive() == 'C' ? "       Esc-Return to the main menu"
                                           : "       Esc-Return to the main menu or use drive C";
    wn_puts(hints, 0, 0, hint);
  }
  // Closed however the box is left: a tool without a keyboard leaves it by
  // throwing from the error-box observer.
  struct CloseHints {
    Window* w;
    ~CloseHints() {
      if (w) wn_close(w);
    }
  } close_hints{hints};
  return show_error_box(text);
}

// After Esc: try again, or leave the screen (throws LeaveScreen).
void offer_way_out() {
  MenuTable menu = kLeaveMenu;
  // Drive C already: nothing to switch to.
  if (settings.data_drive() == 'C') menu.pop_back();
  const int height = static_cast<int>(menu.size());
  switch (popup_menu(0, 16, 26, 25, height, window_colour, border_colour, menu)) {
    case 2: throw LeaveScreen{};
    case 3: throw LeaveScreen{'C'};
    default: return;
  }
}

}  // namespace

LeavableScreen::LeavableScreen() { ++g_leavable; }
LeavableScreen::~LeavableScreen() { --g_leavable; }
UnsavedWork::UnsavedWork() { ++g_unsaved; }
UnsavedWork::~UnsavedWork() { --g_unsaved; }

int wait_for_file(const std::string& name) {
  for (;;) {
    retry_flag = 0;
    forget_stale_dos_error();
    if (can_open_for_reading(name)) return 0;
    compose_failure(name);
    const bool way_out = way_out_offered(name);
    if (kb_char(wait_key(message_buffer, way_out)) == 27 && way_out) offer_way_out();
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

// Runs `attempt` (a write to the selected table) until it succeeds, showing
// why after every failure. A failure code left from an earlier call must not
// name the cause of this one; a pending critical error is shown with it, as
// DOS did.
template <typename Attempt>
void repeat_until_written(Attempt attempt) {
  do {
    retry_flag = 0;
    forget_stale_dos_error();
    if (!attempt()) {
      retry_flag = 1;
      show_file_failure(tbl_name());
    }
  } while (retry_flag);
}

// Writes record r, or appends when r is 0, until it succeeds.
void write_or_append_with_retry(int32_t r) {
  repeat_until_written([&r] {
    const int32_t count_before = tbl_reccount();
    if (tbl_write(r) == 0) return true;
    // An append that got as far as the table before failing (its index
    // upkeep, say) is retried as a rewrite of that record, never as a second copy.
    if ((r <= 0 || r > count_before) && tbl_reccount() > count_before) r = tbl_reccount();
    return false;
  });
}

// A number shown as too wide for `field` of the selected table.
void show_unfit(int field, const std::string& shown) {
  show_error_box(tbl_name() + ": " + shown + " does not fit the field " + fld_name(field) +
                 "; nothing was written.");
}

std::string two_decimals(double value) {
  char shown[40];
  std::snprintf(shown, sizeof shown, "%.2f", value);
  return shown;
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

namespace {

template <typename Value>
bool put_checked(int field, Value value, const std::string& shown) {
  const std::string held = fld_str(field);
  const int rc = fld_replace(field, value);
  if (rc == 0) return true;
  if (rc > 0) {
    // The asterisks dBASE writes for an overflow would replace the old value.
    (void)fld_replace(field, std::string_view(held));
    show_unfit(field, shown);
  } else {
    show_error_box(tbl_name() + ": field " + std::to_string(field + 1) +
                   " is not in the table; nothing was written.");
  }
  return false;
}

}  // namespace

bool put_field(int field, double value) { return put_checked(field, value, two_decimals(value)); }

std::vector<UnfitNumber> store_with_retry(const std::function<int(std::vector<UnfitNumber>* unfit)>& store,
                                          const int* fields) {
  std::vector<UnfitNumber> unfit;
  repeat_until_written([&] {
    unfit.clear();
    return store(&unfit) == 0;
  });
  for (const UnfitNumber& u : unfit) show_unfit(fields[u.field], two_decimals(u.value));
  return unfit;
}

bool put_field(int field, std::string_view text) { return put_checked(field, text, std::string(text)); }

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

void remove_with_retry(const std::string& name) {
  for (;;) {
    forget_stale_dos_error();
    if (file_remove(dos_find_case(dos_resolve(name).host)) || errno == ENOENT) return;
    show_file_failure(name);
  }
}

namespace {
// The letter of the drive a disk's device word names, by its whole number:
// drives Q to Z are not drives A to J.
char drive_letter(uint16_t device_word) {
  const int drive = device_word & kDriveNumberMask;
  return drive < 26 ? static_cast<char>('A' + drive) : '?';
}
}  // namespace

const char* take_critical_error_text() {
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
      std::snprintf(buf, sizeof buf, "Disk Error on Drive %c: %s", drive_letter(critical_error.device_word),
                    text.c_str());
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
