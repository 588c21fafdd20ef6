#include "reports/print_reports_menu.h"

#include <string>

#include "cards/set_record.h"
#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "reports/detail_reports.h"
#include "reports/personal_file_report.h"
#include "reports/player_reports.h"
#include "reports/report_channel.h"
#include "reports/select_card_sets.h"
#include "reports/summary_report.h"

namespace {

const std::string kTypeRule(23, '\xC4');
const MenuTable kTypeMenu = {
    menu_heading(1, 1, " Select Type of Report"),
    menu_heading(2, 1, kTypeRule.c_str()),
    {3, 2, " Detail Report ", 1},
    {4, 2, " Summary Report ", 2},
    {5, 2, " Player Report ", 3},
    {6, 2, " Personal File Report ", 4},
};

const std::string kDetailRule = " " + std::string(30, '\xC4');
const MenuTable kDetailMenu = {
    menu_heading(1, 9, "  Select Type of Detail Report"),
    menu_heading(2, 9, kDetailRule.c_str()),
    {3, 2, " Checklist (all of the cards in the entire set) ", 1},
    {4, 2, " Inventory (just the cards in your collection) ", 2},
    {5, 2, " Missing Cards (only the cards that you need) ", 3},
    {6, 2, " Cards for Sale (owned cards at % of value) ", 4},
};

const std::string kForRule(22, '\xC4');
const MenuTable kForMenu = {
    menu_heading(1, 1, "   Print Report For"),
    menu_heading(2, 1, kForRule.c_str()),
    {3, 2, " Current Work File ", 1},
    {4, 2, " Selected Card Sets ", 2},
};

// The report as it runs for the work file in `settings`.
void run_report(int report) {
  switch (report) {
    case kReportChecklist: detail_report(kChecklist); break;
    case kReportInventory: detail_report(kInventory); break;
    case kReportMissing: missing_cards_report(); break;
    case kReportForSale: cards_for_sale_report(); break;
    default: break;
  }
}

void detail_menu() {
  const int report = popup_menu_or_end(13, 10, 52, 8, kDetailMenu);
  if (report < kReportChecklist || report > kReportForSale) return;
  const int target = popup_menu_or_end(16, 14, 24, 6, kForMenu);
  if (target == 1)
    run_detail_for_work_file(report);
  else if (target == 2)
    run_detail_for_selected_sets(report);
}

}  // namespace

void run_detail_for_work_file(int report) {
  if (report == kReportForSale) ask_selling_price();
  run_report(report);
}

void run_detail_for_selected_sets(int report) {
  select_card_sets();
  // Each selected set is loaded into the work-file settings in turn; the
  // collector's own set comes back at the end, or before the settings are
  // stored should the terminal be lost during the run.
  const WorkFileKeeper keeper;

  name_buffer = catalog_name();
  const int catalog = open_required(name_buffer);
  const SetRecordFields f = set_record_fields();
  const int print_field = fld_ref("PRINT");
  // The questions come once for the whole run, even when the selection was
  // left with Esc, so that their answers are kept as the next defaults.
  if (report == kReportForSale) ask_selling_price();

  int step = tbl_top();
  if (step != kTblOk) report_channel.abandoned = true;
  while (!report_channel.abandoned) {
    const std::string mark = fld_str(print_field);
    if (!mark.empty() && mark[0] == 'X') {
      const int32_t record = tbl_recno();
      load_work_file_from_record(f);
      run_report(report);
      tbl_select(catalog);
      tbl_go(record);
    }
    // Past the last set the run is over: that is how the loop ends.
    if (tbl_skip(1) != kTblOk) report_channel.abandoned = true;
  }

  tbl_select(catalog);
  tbl_close();
  keeper.restore();
  draw_main_header();
}

void print_reports_menu() {
  report_reset_run();
  switch (popup_menu_or_end(10, 6, 25, 8, kTypeMenu)) {
    case 1: detail_menu(); break;
    case 2: summary_report(); break;
    case 3:
      report_channel.pause_prompt = true;
      player_reports_menu();
      break;
    case 4: personal_file_report(); break;
    default: break;
  }
  report_end_run();
}
