#include "reports/summary_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// ---- one body line, formatted by hand ------------------------------------
//
// A summary has a line for every set of the catalogue; printf-style
// formatting of the count and the amount cost more than reading the set.
// The line is the one "           %-24s     %9.0f         %10s " gives.

// Writes `text` right-aligned in `width` columns (wider text takes its room).
char* put_right(char* p, const char* text, std::size_t n, std::size_t width) {
  for (std::size_t i = n; i < width; ++i) *p++ = ' ';
  std::memcpy(p, text, n);
  return p + n;
}

char* put_blanks(char* p, std::size_t n) {
  std::memset(p, ' ', n);
  return p + n;
}

// The digits of `v` ending at `end`; returns where they start.
char* digits_before(char* end, uint64_t v) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

// A count as %9.0f shows it. Whole numbers, all a catalogue holds, are
// written digit by digit; anything else goes through the C library.
char* put_count(char* p, double count) {
  constexpr double kExactBelow = 1e15;
  if (count >= 0 && count < kExactBelow && !std::signbit(count) && count == std::floor(count)) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* start = digits_before(end, static_cast<uint64_t>(count));
    return put_right(p, start, static_cast<std::size_t>(end - start), 9);
  }
  char buf[400];  // %.0f of the largest double has 309 digits
  const int n = std::snprintf(buf, sizeof buf, "%9.0f", count);
  const std::size_t len = std::min(static_cast<std::size_t>(std::max(n, 0)), std::size_t{80});
  std::memcpy(p, buf, len);
  return p + len;
}

// Dollars and cents as dollars_text gives them, right-aligned in 10 columns.
char* put_dollars(char* p, int64_t milli_cents) {
  const int64_t cents = round_half_up(milli_cents, kMilli);
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char digits[32];
  char* end = digits + sizeof digits;
  char* start = end;
  *--start = static_cast<char>('0' + magnitude % 10);
  *--start = static_cast<char>('0' + magnitude / 10 % 10);
  *--start = '.';
  start = digits_before(start, magnitude / 100);
  if (cents < 0) *--start = '-';
  return put_right(p, start, static_cast<std::size_t>(end - start), 10);
}

void write_body_line(const std::string& description, const Amounts& a) {
  // The name without its blank padding, cut to the column (and, as %s
  // would, at a NUL byte).
  std::size_t len = description.find_last_not_of(' ') + 1;
  len = std::min(len, kDescriptionWidth);
  len = std::min(len, std::strlen(description.c_str()));
  char line[512];
  char* p = put_blanks(line, 11);
  std::memcpy(p, description.data(), len);
  p = put_blanks(p + len, kDescriptionWidth - len + 5);
  p = put_count(p, a.cards);
  p = put_blanks(p, 9);
  p = put_dollars(p, a.milli_cents);
  *p++ = ' ';
  // Cut to what the line holds, as report_printf cuts.
  char* const out = report_channel.line_buffer;
  const std::size_t room = sizeof report_channel.line_buffer - 1;
  const std::size_t n = std::min(static_cast<std::size_t>(p - line), room);
  std::memcpy(out, line, n);
  out[n] = '\0';
  report_line(false);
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
  std::string name;  // keeps its room from set to set
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) {
    Amounts set;
    set.cards = fld_double(cards_field);
    set.milli_cents = to_milli_cents(fld_double(value_field));
    add(total, set);
    fld_get(name_field, &name);
    write_body_line(name, set);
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
