// "Print Reports" of the main menu: the kind of report, and for the detail
// reports whether they cover the current work file or a run of marked sets.
#pragma once

// The report menus. Each visit starts a fresh run of the report channel.
void print_reports_menu();

// The detail reports as the detail menu numbers them.
constexpr int kReportChecklist = 1;
constexpr int kReportInventory = 2;
constexpr int kReportMissing = 3;
constexpr int kReportForSale = 4;

// One detail report of the current work file (the selling price questions
// come first for the cards-for-sale report).
void run_detail_for_work_file(int report);
// One detail report for every set marked in select_card_sets, in catalogue
// order, each as the work file in turn; the work file is put back afterwards
// and the main header redrawn.
void run_detail_for_selected_sets(int report);

// The two questions of the cards-for-sale report: the selling percentage
// (PCTVAL) and the lowest price worth listing (FSDOLLARS).
void ask_selling_price();
