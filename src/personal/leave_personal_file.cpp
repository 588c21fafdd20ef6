// Esc in the personal file editor: marked lines go for good, and the file's
// totals are stored where the collection summary finds them.
#include "core/main_screen.h"
#include "core/personal_totals.h"
#include "core/services.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

void leave_personal_file() {
  if (personal.marks_changed) pack_with_retry();
  const PersonalTotals sum = add_up_personal_file();
  tbl_close();
  personal.table = -1;
  personal.index = -1;
  store_personal_totals(sum);
  show_banner();
  wn_close(personal.window);
  personal.window = nullptr;
  draw_main_header();
}
