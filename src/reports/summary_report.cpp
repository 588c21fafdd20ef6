#include "reports/summary_report.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/main_screen.h"
#include "core/money.h"
#include "core/popup_menu.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "reports/report_channel.h"

namespace {

const std::string kSortRule(30, '\xC4');
const MenuTable kSortMenu = {
    menu_heading(1, 1, " Select Sort Order for Report"),
    menu_heading(2, 1, kSortRule.c_str()),
    {3, 4, " Set Year (Descending) ", 1},
    {4, 4, " Set Year (Ascending) ", 2},
    {5, 4, " Card Type (Ascending) ", 3},
};

// The description column is 24 characters wide. A set name is shown without
// the field's blank padding and cut to the column, so that every line, the
// personal file's included, keeps its numbers under the headings and the
// grand totals.
constexpr std::size_t kDescriptionWidth = 24;

// Amounts are kept in thousandths of a cent: exact for every value the numeric
// fields can hold, so totals and their rounding to cents never depend on
// binary floating point.
constexpr int64_t kMilli = 1000;

struct Amounts {
  double cards = 0;
  int64_t milli_cents = 0;
};

int64_t to_milli_cents(double cents) { return std::llround(cents * kMilli); }

Amounts personal_totals() {
  open_required(personal_totals_name(settings.data_drive()));
  int value = fld_ref("TOTALVALUE");
  int cards = fld_ref("TOTALCARDS");
  Amounts a;
  // An empty totals table counts as a personal file holding nothing.
  if (tbl_go(1) == kTblOk) {
    a.cards = fld_double(cards);
    a.milli_cents = to_milli_cents(fld_double(value));
  }
  return a;
}

void write_body_line(const std::string& description, const Amounts& a) {
  std::string desc =
      description.substr(0, description.find_last_not_of(' ') + 1).substr(0, kDescriptionWidth);
  report_printf("           %-24s     %9.0f         %10s ", desc.c_str(), a.cards,
                dollars_text(a.milli_cents, kMilli).c_str());
}

void add(Amounts& total, const Amounts& a) {
  total.cards += a.cards;
  total.milli_cents += a.milli_cents;
}

}  // namespace

void summary_report() {
  const int order = popup_menu_or_end(13, 10, 32, 7, kSortMenu);
  if (order < 1 || order > 3) {
    report_channel.abandoned = true;
    return;
  }
  write_summary(order);
}

void write_summary(int order) {
  open_progress_window(34, 22);
  show_progress("  Printing report...  ");

  const Amounts personal = personal_totals();
  open_required(catalog_name(settings.data_drive()));
  const int name_field = fld_ref("FILENAME");
  const int value_field = fld_ref("TOTALVALUE");
  const int cards_field = fld_ref("TOTALCARDS");
  // The shipped indexes live in the program directory whatever the data drive.
  if (idx_open(catalog_index_name(order)) < 0) fatal_end_with_reason(FatalMessage::kNoIndex, 0);

  report_begin();
  report_channel.screen_lines += 2;  // the title is followed by two blank lines
  report_printf("%s \n\n", "                            CARD COLLECTION SUMMARY");
  report_printf("%s", "           SET DESCRIPTION               CARDS OWNED      TOTAL VALUE");
  report_printf("%s", "           ========================      ===========      ===========");

  Amounts total;
  if (order == 2) {
    add(total, personal);
    write_body_line("PERSONAL FILE", personal);
  }
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    Amounts set;
    set.cards = fld_double(cards_field);
    set.milli_cents = to_milli_cents(fld_double(value_field));
    add(total, set);
    write_body_line(fld_str(name_field), set);
  }
  if (order != 2) {
    add(total, personal);
    write_body_line("PERSONAL FILE", personal);
  }

  report_printf("%s", "                                         -----------      -----------");
  report_printf("           GRAND TOTALS                   %7.0f         %10s", total.cards,
                dollars_text(total.milli_cents, kMilli).c_str());
  tbl_close_all();
  report_end();
}
