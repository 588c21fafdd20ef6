// Esc in the personal file editor: marked lines go for good, and the file's
// totals are stored where the collection summary finds them.
#include <cstdint>

#include "core/main_screen.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/textwin.h"

namespace {

struct PersonalTotals {
  int64_t cents = 0;
  int64_t cards = 0;
};

// Money is summed in whole cents, exactly. A line still marked (the file can
// hold marks a visit did not clear, when it ended without its pack) is
// counted nowhere, as Update All Data Files does not count it either.
PersonalTotals add_up() {
  PersonalTotals sum;
  const PersonalFields& f = personal.fields;
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    if (tbl_is_deleted()) continue;
    sum.cards += static_cast<int64_t>(fld_double(f.quantity));
    sum.cents += cents_of_text(fld_str(f.value), fld_double(f.value));
  }
  return sum;
}

void store_totals(const PersonalTotals& sum) {
  const std::string name = personal_totals_name(settings.data_drive());
  open_required(name);
  tbl_go(1);
  if (put_field(fld_ref("TOTALVALUE"), static_cast<double>(sum.cents)) &&
      put_field(fld_ref("TOTALCARDS"), static_cast<double>(sum.cards)))
    write_with_retry(1);
  tbl_close();
}

}  // namespace

void leave_personal_file() {
  if (personal.marks_changed) pack_with_retry();
  PersonalTotals sum = add_up();
  tbl_close();
  personal.table = -1;
  personal.index = -1;
  store_totals(sum);
  show_banner();
  wn_close(personal.window);
  personal.window = nullptr;
  draw_main_header();
}
