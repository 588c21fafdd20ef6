/*
 * Sums the personal file's lines into exact totals and writes them to record 1 of the totals file.
 * add_up_personal_file reads whichever table is currently selected, looking up its field
 * references once before the loop.
 */
#include "core/personal_totals.h"

#include <string>

#include "core/money.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/whole_numbers.h"
#include "editions/data_files.h"
#include "platform/table/table.h"

PersonalTotals add_up_personal_file() {
  PersonalTotals sum;
  const int quantity = fld_ref("QUANTITY");
  const int value = fld_ref("TOT_VALUE");
  const int32_t records = tbl_reccount();
  for (int32_t r = 1; r <= records; ++r) {
    if (tbl_go(r) != kTblOk || tbl_is_deleted()) continue;
    sum.cards += to_int32(fld_double(quantity));
    sum.cents += cents_of_text(fld_str(value), fld_double(value));
  }
  return sum;
}

void store_personal_totals(const PersonalTotals& sum) {
  open_required(personal_totals_name(settings.data_drive()));
  tbl_go(1);
  if (put_field(fld_ref("TOTALVALUE"), static_cast<double>(sum.cents)) &&
      put_field(fld_ref("TOTALCARDS"), static_cast<double>(sum.cards)))
    write_with_retry(1);
  tbl_close();
}
