/*
 * Holds the main screen's colours and its three windows as globals that every screen shares.
 * draw_main_screen sets the colours from the current edition, shades rows 0 to 23, opens the
 * status line on row 24 and then draws the header. close_main_header and draw_main_header let a
 * screen take the header's room and give it back. show_status writes nothing until the status line
 * exists, and show_work_file_name writes nothing unless the work-file box is open.
 */
#include "core/main_screen.h"

#include <cstdio>

#include "core/services.h"
#include "core/settings.h"
#include "editions/edition.h"
#include "platform/dos/program.h"
#include "platform/textwin/textwin.h"

namespace {

// The colour scheme: fixed but for the border and the highlight, which take
// the edition's colour.
struct Colours {
  uint8_t background, window, border, highlight, title, status, error, emphasis, marked, deleted;
};

// The edition colour is ORed into fixed bits for the border and the highlight. Editions numbered 1
// and 2 take one highlight base and higher numbers another. The other eight colours are the same
// for every edition.
constexpr Colours colours_of(int edition_colour, int edition_number) {
  return {1,
          23,
          static_cast<uint8_t>(edition_colour | 24),
          static_cast<uint8_t>(edition_colour | (edition_number <= 2 ? 120 : 112)),
          31,
          7,
          28,
          30,
          126,
          124};
}

// Until draw_main_screen sets the edition's: the hockey edition's (magenta, 5).
constexpr Colours kBeforeStart = colours_of(5, 3);

}  // namespace

// Starting from kBeforeStart gives a window opened before draw_main_screen real colours.
// set_colours later overwrites all ten.
uint8_t background_colour = kBeforeStart.background;
uint8_t window_colour = kBeforeStart.window;
uint8_t border_colour = kBeforeStart.border;
uint8_t highlight_colour = kBeforeStart.highlight;
uint8_t title_colour = kBeforeStart.title;
uint8_t status_colour = kBeforeStart.status;
uint8_t error_colour = kBeforeStart.error;
uint8_t emphasis_colour = kBeforeStart.emphasis;
uint8_t marked_colour = kBeforeStart.marked;
uint8_t deleted_colour = kBeforeStart.deleted;

Window* status_line = nullptr;
Window* title_box = nullptr;
Window* workfile_box = nullptr;

namespace {

constexpr uint8_t kLightShade = 176;

// A failed open goes to fatal_end with the no-window message, so the header code never holds a
// null box.
Window* open_or_end(int row, int col, int width, int height) {
  Window* w = wn_create(0, row, col, width, height, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  return w;
}

}  // namespace

void set_colours(int edition_colour, int edition_number) {
  const Colours c = colours_of(edition_colour, edition_number);
  background_colour = c.background;
  window_colour = c.window;
  border_colour = c.border;
  highlight_colour = c.highlight;
  title_colour = c.title;
  status_colour = c.status;
  error_colour = c.error;
  emphasis_colour = c.emphasis;
  marked_colour = c.marked;
  deleted_colour = c.deleted;
}

std::string sport_name(const char* sport) {
  std::string s = sport ? sport : "";
  // Only an ASCII lower-case first letter is raised. A null sport gives an empty string.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string banner_line() {
  const Edition& ed = current_edition();
  char buf[120];
  // snprintf cuts the text at 119 characters; resize then pads or cuts it to exactly 80.
  std::snprintf(buf, sizeof buf, " TALLYHOUND \xB3 %s Edition \xB3 %s \xB3 Inventory for card collectors",
                sport_name(ed.sport).c_str(), ed.program_name);
  std::string s = buf;
  s.resize(80, ' ');
  return s;
}

void show_status(const std::string& hints) {
  if (!status_line) return;
  std::string s = hints;
  // Padding to 80 blanks out whatever a longer earlier hint left behind; a longer hint is cut.
  s.resize(80, ' ');
  wn_putsa(status_line, 0, 0, s, status_colour);
}

void show_banner() { show_status(banner_line()); }

void draw_main_screen() {
  const Edition& ed = current_edition();
  set_colours(ed.edition_colour, ed.number);
  for (int row = 0; row < 24; ++row) {
    vid_setcursor(0, row, 0);
    vid_putcells(0, kLightShade, background_colour, 80);
  }
  // The status line has no border, sits below the 24 shaded rows, and uses the status colour for
  // both text and border.
  status_line = wn_create(kPageNoBorder, 24, 0, 80, 1, status_colour, status_colour);
  if (!status_line) fatal_end(FatalMessage::kNoWindow, 0);
  show_banner();
  vid_hidecursor();
  draw_main_header();
}

std::string title_line(int edition_number, int year, int* column) {
  static const struct {
    const char* sport;
    int column;
  } kTitles[] = {
      {"BASEBALL", 23},
      {"FOOTBALL", 23},
      {"HOCKEY", 24},
      {"BASKETBALL", 22},
  };
  // A number outside 1 to 4 gives an empty line and leaves *column untouched, so draw_main_header
  // draws no title.
  if (edition_number < 1 || edition_number > 4) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d TALLYHOUND %s EDITION", year, kTitles[edition_number - 1].sport);
  if (column) *column = kTitles[edition_number - 1].column;
  return buf;
}

void show_work_file_name() {
  if (!workfile_box) return;
  int len = static_cast<int>(settings.work.FILENAME.size());
  // A name wider than the box starts at its left edge and is cut at its right.
  int col = 13 - (len + 1) / 2;
  if (col < 0) col = 0;
  wn_puts(workfile_box, 2, col, settings.work.FILENAME);
}

void draw_main_header() {
  title_box = open_or_end(0, 0, 78, 3);
  int column = 0;
  std::string title = title_line(current_edition().number, settings.YEAR, &column);
  if (!title.empty()) wn_putsa(title_box, 1, column, title, title_colour);
  workfile_box = open_or_end(6, 50, 26, 4);
  wn_puts(workfile_box, 1, 4, "Current Work File:");
  show_work_file_name();
}

void close_main_header() {
  // Both pointers are cleared so that show_work_file_name skips the closed box until
  // draw_main_header opens it again.
  wn_close(workfile_box);
  workfile_box = nullptr;
  wn_close(title_box);
  title_box = nullptr;
}
