#include "core/services.h"

#include <fcntl.h>

#include <cstdio>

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

}  // namespace

void show_error_box(const std::string& text) {
  Window* box = wn_create(0, 15, 5, 68, 3, error_colour, error_colour);
  if (!box) {
    // Without room for the box the message still reaches the user.
    dos_print("\a" + text + "\r\n");
    kb_getkey();
    return;
  }
  wn_locate(box, 1, 2);
  wn_printf(box, "%s", text.c_str());
  kb_getkey();
  wn_close(box);
}

void fatal_exit(int n) {
  Window* w = wn_create(0, 10, 5, 70, 3, window_colour, border_colour);
  if (!w) {
    dos_print("\a");
    dos_print(std::string(fatal_message(n)) + "\r\n");
    program_exit(0);
  }
  wn_puts(w, 1, 2, fatal_message(n));
  vid_hidecursor();
  kb_getkey();
  wn_close(w);
}

void fatal_end(int n, int status) {
  fatal_exit(n);
  program_exit(status);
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

void write_with_retry(int32_t r) {
  do {
    retry_flag = 0;
    if (tbl_write(r) != 0) {
      retry_flag = 1;
      compose_failure(tbl_name());
      show_error_box(message_buffer);
    }
  } while (retry_flag);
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

void report_table_error(const std::string& message) {
  std::string text = message.size() > 64 ? message.substr(0, 64) : message;
  show_error_box(text);
  // Every refusal ends the run; the console keeps the whole text readable after it.
  dos_print(message + "\r\n");
}
