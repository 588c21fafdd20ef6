#include "reports/detail_reports.h"

#include <cmath>
#include <string>

#include "cards/card_table.h"
#include "core/card_memory.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/settings.h"
#include "platform/textwin/textwin.h"
#include "reports/report_channel.h"

namespace {

constexpr int kLineWidth = 80;
// The longest title a set report begins with (a set name longer than a line is cut).
constexpr std::size_t kTitleRoom = kLineWidth + 63;

// The condition factors of the missing-cards columns: mint, excellent, good.
constexpr int kMissingColumns[3] = {kMint, kExcellent, kGood};

// Loads the work file and starts the report with its title. False when the
// set could not be loaded (the reason has been shown and nothing is open).
bool begin_set_report(const char* title_after_name) {
  if (load_set_cards() != 0) return false;
  show_progress("  Printing report...        ");
  report_begin();
  std::string title = settings.work.FILENAME + title_after_name;
  if (title.size() > kTitleRoom) title.resize(kTitleRoom);
  report_printf("%s", centred_title(title).c_str());
  return true;
}

// A heading of a single line end: two empty lines, so two rows on the screen.
void two_empty_lines() {
  report_channel.screen_lines += 1;
  report_printf("\n");
}

int card_number(int i) { return settings.work.FIRSTCARD + i - 1; }

int copies_of(const CardEntry& e) {
  int copies = 0;
  for (int k = 0; k < kConditions; ++k) copies += e.quantity[k];
  return copies;
}

}  // namespace

std::string centred_title(const std::string& text) {
  if (text.size() >= static_cast<std::size_t>(kLineWidth)) return "";
  std::string line;
  center_text(text, line, kLineWidth);
  return line;
}

int64_t selling_price_cents(int64_t base_cents, int condition, int percent) {
  // percent/100 of base * factor/100 cents.
  return round_half_up(static_cast<int64_t>(percent) * base_cents * kConditionFactor[condition], 10000);
}

int64_t minimum_price_cents(float dollars) { return std::llround(static_cast<double>(dollars) * 100.0); }

// The prices are compared as amounts rounded to cents, which is what comparing
// their two-decimal texts meant, without the texts' surprises for negative
// amounts or amounts too wide for the column.
bool offered_for_sale(int64_t price_cents, int64_t minimum_cents) { return price_cents >= minimum_cents; }

void detail_report(int kind) {
  if (!begin_set_report(kind == kInventory ? " INVENTORY REPORT" : " CHECKLIST REPORT")) return;
  const char* noun = settings.item_noun.c_str();
  two_empty_lines();
  report_printf("      %s    NAME                         G   V   E   N   M     VALUE ", noun);
  report_printf("%s", "      ====    ==========================  === === === === === ==========");

  // Wider than the 16 bits of copies a fully stocked large set would overflow.
  int32_t total_copies = 0;
  int64_t total_cents = 0;
  const int n = set_card_count();
  for (int i = 1; i <= n; ++i) {
    const CardEntry& e = card_table[i];
    const int copies = copies_of(e);
    if (kind == kInventory && copies <= 0) continue;
    total_copies += copies;
    const int64_t cents = card_value(e);
    total_cents += cents;
    report_printf("      %4d    %-27s  %1d   %1d   %1d   %1d   %1d  %10s", card_number(i), e.display_name,
                  e.quantity[kGood], e.quantity[kVeryGood], e.quantity[kExcellent], e.quantity[kNearMint],
                  e.quantity[kMint], dollars_text(cents).c_str());
  }
  report_printf("%s", "              --------------------------  ------------------- ----------");
  report_printf("              GRAND TOTALS                   %5d %sS      %10s", total_copies, noun,
                dollars_text(total_cents).c_str());
  report_end();
}

void missing_cards_report() {
  if (!begin_set_report(" MISSING CARDS REPORT")) return;
  two_empty_lines();
  report_printf("  %s  NAME                        MINT VALUE   EXCELLENT VALUE   GOOD VALUE",
                settings.item_noun.c_str());
  report_printf("%s", "  ====  ==========================  ==========   ===============   ==========");
  const int n = set_card_count();
  for (int i = 1; i <= n; ++i) {
    const CardEntry& e = card_table[i];
    if (copies_of(e) != 0) continue;
    // One-copy values unrounded: only the printing rounds them.
    std::string v[3];
    for (int c = 0; c < 3; ++c)
      v[c] = dollars_text(static_cast<int64_t>(e.base_value) * kConditionFactor[kMissingColumns[c]], 100);
    report_printf("  %4d  %-27s %9s       %9s      %9s", card_number(i), e.display_name, v[0].c_str(),
                  v[1].c_str(), v[2].c_str());
  }
  report_printf("%s", "                                    -----------------------------------------");
  report_printf("%s", "                                                  End of Report              ");
  report_end();
}

void cards_for_sale_report() {
  if (!begin_set_report(" CARDS FOR SALE REPORT")) return;
  report_channel.screen_lines += 1;  // the percentage line is followed by a blank line
  report_printf("                        SELLING PRICE %d%% OF RATED VALUE\n", settings.PCTVAL);
  report_printf("%s ", "                                          VALUE          PRICE   NUMBER   TOTAL");
  report_printf("%s  NAME                        COND    EACH    QTY    EACH    WANTED   PRICE",
                settings.item_noun.c_str());
  report_printf("%s", "====  ==========================  ====  ========  ===  ========  ======  ======");
  const int64_t minimum = minimum_price_cents(settings.FSDOLLARS);
  const int n = set_card_count();
  for (int i = 1; i <= n; ++i) {
    const CardEntry& e = card_table[i];
    for (int k = 0; k < kConditions; ++k) {
      if (e.quantity[k] <= 0) continue;
      const int64_t price = selling_price_cents(e.base_value, k, settings.PCTVAL);
      if (!offered_for_sale(price, minimum)) continue;
      const std::string value = dollars_text(static_cast<int64_t>(e.base_value) * kConditionFactor[k], 100);
      report_printf("%4d  %-27s   %c  %9s   %d  %9s  ______  ______", card_number(i), e.display_name,
                    kConditionLetters[k], value.c_str(), e.quantity[k], dollars_text(price).c_str());
    }
  }
  report_printf("%s", "  TOTAL                                                                  ______");
  report_end();
}
