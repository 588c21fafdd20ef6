#include <cstdio>

#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/textwin/textwin.h"
#include "reports/print_reports_menu.h"

void ask_selling_price() {
  Window* w = wn_create(0, 13, 9, 60, 4, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  // Enter and Esc both take the field's text; a number out of range keeps
  // the field open, so the answers are always in range.
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d", settings.PCTVAL);
  wn_gint(2, w, 1, 1, "  Selling price equals what percent of value?: ", highlight_colour, '_',
          &settings.PCTVAL, 3, 0, 999, percent);
  char minimum[16];
  std::snprintf(minimum, sizeof minimum, "%5.2f", static_cast<double>(settings.FSDOLLARS));
  wn_gfloat(2, w, 2, 1, "  Print each card that is >= what selling price?: ", highlight_colour, '_',
            &settings.FSDOLLARS, 5, 2, 0, 9999, minimum);
  wn_close(w);
}
