#include "reports/personal_file_report.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/money.h"
#include "core/progress.h"
#include "core/services.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "reports/report_channel.h"

namespace {

struct PersonalFields {
  int year, card_type, card_no, fname, lname, quantity, condition, value;
};

PersonalFields resolve_fields() {
  return {fld_ref("YEAR"),  fld_ref("CARD_TYPE"), fld_ref("CARD_NO"),   fld_ref("FNAME"),
          fld_ref("LNAME"), fld_ref("QUANTITY"),  fld_ref("CONDITION"), fld_ref("TOT_VALUE")};
}

}  // namespace

void personal_file_report() {
  open_progress_window(34, 22);
  show_progress("  Printing report...  ");

  // The personal file where its editor keeps it (the program directory); the
  // totals the summary shows are taken from the same lines.
  open_required(personal_name());
  const PersonalFields f = resolve_fields();
  // Built afresh each time, so the report is in this order whatever order
  // the editor last used.
  if (create_index_with_retry(personal_index_name(1), personal_index_key(1)) < 0)
    fatal_end_with_reason(FatalMessage::kNoIndex, 0);

  report_begin();
  report_channel.screen_lines += 2;  // the title is followed by two blank lines
  report_printf("%s \n\n", "                             PERSONAL FILE REPORT");
  report_printf("%s", "YEAR  CARD TYPE            NO.   FIRST NAME     LAST NAME      QTY  CND   VALUE");
  report_printf("%s", "====  ===================  ====  =============  =============  ===  ===  =======");

  double copies = 0;
  int64_t total_cents = 0;
  // An empty personal file prints its headings and totals of 0 and 0.00.
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    // A line marked for removal is gone for the collector (the editor
    // removes it on leaving, the totals leave it out already).
    if (tbl_is_deleted()) continue;
    const double quantity = fld_double(f.quantity);
    // Exact cents, read from the field's text as the editor and the totals
    // read it, so that the grand total is the sum of the printed amounts.
    const int64_t cents = cents_of_text(fld_str(f.value), fld_double(f.value));
    copies += quantity;
    total_cents += cents;
    report_printf("%4.0f  %-19s  %4.0f  %-13s  %-13s   %2.0f   %-1s   %7s", fld_double(f.year),
                  fld_str(f.card_type).c_str(), fld_double(f.card_no), fld_str(f.fname).c_str(),
                  fld_str(f.lname).c_str(), quantity, fld_str(f.condition).c_str(),
                  dollars_text(cents).c_str());
  }

  report_printf("%s", "                                                               ===       =======");
  report_printf("GRAND TOTALS                                                %6.0f    %10s", copies,
                dollars_text(total_cents).c_str());
  tbl_close();
  report_end();
}
