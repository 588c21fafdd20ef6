// The video memory, the hardware cursor and the current front end.
#include "platform/textwin/video.h"

#include <algorithm>

#include "platform/textwin/hang_up.h"
#include "platform/textwin/textwin.h"

namespace {
Screen g_screen;
FrontEnd* g_front_end = nullptr;
}  // namespace

Screen& video_memory() { return g_screen; }
const Screen& vid_screen() { return g_screen; }

void set_front_end(FrontEnd* fe) { g_front_end = fe; }
FrontEnd* front_end() { return g_front_end; }

// Every drawing call presents at once: DOS wrote straight into video memory,
// so a progress message must show even when no key is read for a while. The
// front ends transfer only what changed, which keeps this cheap.
void vid_changed() {
  if (g_front_end != nullptr) g_front_end->present(g_screen);
}
void vid_present() { vid_changed(); }

void vid_setcursor(int /*page*/, int row, int col) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) {
    vid_hidecursor();
    return;
  }
  g_screen.cursor_row = row;
  g_screen.cursor_col = col;
  g_screen.cursor_visible = true;
  vid_changed();
}

void vid_hidecursor() {
  g_screen.cursor_row = kScreenRows;
  g_screen.cursor_col = kScreenCols;
  g_screen.cursor_visible = false;
  vid_changed();
}

int kb_getkey() {
  if (g_front_end == nullptr) return kKeyEsc;
  // A key asked for while the hang-up saves: nobody is there to press it.
  if (hanging_up()) run_hang_up();
  g_front_end->present(g_screen);
  const int key = g_front_end->read_key();
  if (key == kTerminalLost) run_hang_up();
  return key;
}

// During a hang-up no key is waiting: a save that looks for Esc goes on to its end.
bool kb_keywaiting() { return g_front_end != nullptr && !hanging_up() && g_front_end->key_waiting(); }

void kb_bell() {
  if (g_front_end != nullptr) g_front_end->bell();
}

std::string& center_text(std::string_view text_in, std::string& buffer, int width) {
  const std::string text(text_in);  // the text may live in the buffer itself
  if (static_cast<int>(text.size()) >= width) {
    buffer.assign(text);
    return buffer;
  }
  int blanks = width - static_cast<int>(text.size());
  int left = blanks / 2;
  buffer.assign(static_cast<size_t>(left), ' ');
  buffer.append(text);
  buffer.append(static_cast<size_t>(blanks - left), ' ');
  return buffer;
}

char* center_text(const char* text, char* buffer, int width) {
  std::string out;
  center_text(std::string_view(text == nullptr ? "" : text), out, width);
  std::copy(out.begin(), out.end(), buffer);
  buffer[out.size()] = '\0';
  return buffer;
}
