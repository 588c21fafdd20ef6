#include "control/control_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cards/data_files.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "editions/edition.h"
#include "platform/dos/program.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kControlColour = 3;  // cyan: the control program belongs to no sport
constexpr int kExitCode = 90;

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
  show_status(" TALLYHOUND \xB3 Control Program \xB3 Choose an edition with the arrows and Enter, Esc leaves");
  title_box = wn_create(0, 0, 0, 78, 3, window_colour, border_colour);
  if (title_box) wn_putsa(title_box, 1, 22, "TALLYHOUND SPORTS CARD INVENTORY SYSTEM", title_colour);
  vid_hidecursor();
}

// Gives the screen back and starts the edition in this program's place.
int start_edition(const Edition& ed) {
  std::string path = "./" + program_file_name(ed);
  wn_shutdown();
  replace_program(path);
  std::fprintf(stderr, "Cannot start %s: %s\n", program_file_name(ed).c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

std::vector<const Edition*> editions_present() {
  std::vector<const Edition*> present;
  for (const Edition& ed : all_editions())
    if (probe_file(program_file_name(ed)) == 0) present.push_back(&ed);
  return present;
}

int control_program() {
  wn_boxchars(218, 191, 196, 179, 192, 217);
  draw_control_screen();
  std::vector<const Edition*> present = editions_present();
  std::vector<std::string> labels;
  for (const Edition* ed : present) labels.push_back(edition_label(*ed));
  MenuTable menu{2, 0, {}};
  static const std::string heading = "  Start which edition?";
  static const std::string rule = " " + std::string(26, '\xC4');
  menu.items.push_back({1, 0, heading.c_str(), 0});
  menu.items.push_back({2, 0, rule.c_str(), 0});
  int row = 3;
  for (std::size_t i = 0; i < present.size(); ++i)
    menu.items.push_back({static_cast<int16_t>(row++), 2, labels[i].c_str(), static_cast<int16_t>(i + 1)});
  menu.items.push_back({static_cast<int16_t>(row++), 2, " Exit                   ", kExitCode});
  menu.last = static_cast<int>(menu.items.size()) - 1;
  menu.items.push_back({99, 0, "", 0});

  int height = row + 1;
  int code = popup_menu(0, 7, 24, 28, height, window_colour, border_colour, menu);
  if (code >= 1 && code <= static_cast<int>(present.size()))
    return start_edition(*present[static_cast<std::size_t>(code - 1)]);
  wn_shutdown();
  return 0;
}
