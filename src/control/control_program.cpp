#include "control/control_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/instance_lock.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "editions/data_files.h"
#include "editions/edition.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kControlColour = 3;  // cyan: the control program belongs to no sport
constexpr int kExitCode = 90;
constexpr int kFirstEditionItem = 2;  // after the heading and the rule

const char kTitle[] = "TALLYHOUND SPORTS CARD INVENTORY SYSTEM";
constexpr int kTitleBoxWidth = 78;

std::string edition_label(const Edition& ed) {
  std::string label = " " + sport_name(ed.sport) + " Edition";
  label.resize(24, ' ');
  return label;
}

void draw_control_screen() {
  set_colours(kControlColour, 3);
  for (int row = 0; row < 24; ++row) {
    vid_setcursor(0, row, 0);
    vid_putcells(0, 176, background_colour, 80);
  }
  status_line = wn_create(kPageNoBorder, 24, 0, 80, 1, status_colour, status_colour);
  show_status(control_status_line());
  title_box = wn_create(0, 0, 0, kTitleBoxWidth, 3, window_colour, border_colour);
  const int title_column = (kTitleBoxWidth - static_cast<int>(sizeof kTitle - 1)) / 2;
  if (title_box) wn_putsa(title_box, 1, title_column, kTitle, title_colour);
  vid_hidecursor();
}

// The data drive the collector chose in TALHND.CFG, as an edition reads it; C
// when the table cannot be read (the edition will say why when it starts).
char chosen_data_drive() {
  int ref = tbl_open(user_config_name());
  if (ref < 0) return 'C';
  char drive = 'C';
  int f = fld_ref("DATADIR");
  if (f >= 0 && tbl_go(1) == kTblOk) {
    std::string text = fld_str(f);
    if (!text.empty() && text[0] != ' ') drive = text[0];
  }
  tbl_close();
  return drive;
}

// The process that has this collection open: an edition running in another
// window holds the lock on the program directory and on its data drive. 0 when
// none does. The locks are taken only for the look and let go at once; the
// edition takes them again when it starts.
pid_t collection_holder() {
  std::vector<std::string> places = {kInstanceLockName};
  DosPath data = dos_resolve(std::string(1, chosen_data_drive()) + ":" + kInstanceLockName);
  if (data.ready) places.push_back(data.host);
  pid_t holder = 0;
  for (const std::string& place : places) {
    holder = instance_lock_take(place);
    if (holder > 0) break;
    holder = 0;  // a lock that cannot be taken at all is the edition's to report
  }
  release_instance_locks();
  return holder;
}

void show_collection_in_use(pid_t holder) {
  char text[80];
  std::snprintf(text, sizeof text, "This collection is open in another window (process %ld).",
                static_cast<long>(holder));
  show_error_box(text);
}

// Gives the screen back and starts the edition in this program's place. The
// edition hands back to a fresh control program, which finds in the
// environment which edition the collector came from.
int start_edition(const Edition& ed) {
  std::string path = "./" + program_file_name(ed);
  ::setenv(kLastEditionVariable, std::to_string(ed.number).c_str(), 1);
  wn_shutdown();
  replace_program(path);
  std::fprintf(stderr, "Cannot start %s: %s\n", program_file_name(ed).c_str(), std::strerror(errno));
  return 1;
}

// The menu item of the edition the collector left last, or the first edition.
int item_of_last_edition(const std::vector<const Edition*>& present) {
  const char* last = std::getenv(kLastEditionVariable);
  for (std::size_t i = 0; last && i < present.size(); ++i)
    if (std::to_string(present[i]->number) == last) return kFirstEditionItem + static_cast<int>(i);
  return kFirstEditionItem;
}

}  // namespace

std::string control_status_line() {
  return " TALLYHOUND \xB3 Control Program \xB3 Arrows and Enter start an edition, Esc leaves";
}

std::vector<const Edition*> editions_present() {
  std::vector<const Edition*> present;
  for (const Edition& ed : all_editions())
    if (probe_file(program_file_name(ed)) == 0) present.push_back(&ed);
  return present;
}

int control_program() {
  // Only the data drive setting is read here; a settings table that cannot be
  // read is reported by the edition, on its own screen.
  tbl_set_reporter([](const std::string&) {});
  wn_boxchars(218, 191, 196, 179, 192, 217);
  draw_control_screen();
  std::vector<const Edition*> present = editions_present();
  std::vector<std::string> labels;
  for (const Edition* ed : present) labels.push_back(edition_label(*ed));
  static const std::string heading = "  Start which edition?";
  static const std::string rule = " " + std::string(26, '\xC4');
  MenuTable menu = {menu_heading(1, 0, heading.c_str()), menu_heading(2, 0, rule.c_str())};
  int row = 3;
  for (std::size_t i = 0; i < present.size(); ++i)
    menu.push_back({static_cast<int16_t>(row++), 2, labels[i].c_str(), static_cast<int16_t>(i + 1)});
  menu.push_back({static_cast<int16_t>(row++), 2, " Exit                   ", kExitCode});

  int height = row + 1;
  int start = item_of_last_edition(present);
  for (;;) {
    int code = popup_menu_at(start, 0, 7, 24, 28, height, window_colour, border_colour, menu);
    if (code < 1 || code > static_cast<int>(present.size())) break;
    const Edition& chosen = *present[static_cast<std::size_t>(code - 1)];
    pid_t holder = collection_holder();
    if (holder == 0) return start_edition(chosen);
    // Another window has it: the collector closes that one and chooses again.
    show_collection_in_use(holder);
    start = kFirstEditionItem + code - 1;
  }
  wn_shutdown();
  return 0;
}
