#include "reports/select_card_sets.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/main_screen.h"
#include "core/progress.h"
#include "core/services.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"
#include "reports/report_channel.h"

SelectPage select_page;

namespace {

constexpr int kMarkColumn = 2;
constexpr int kTitleColumn = 5;
constexpr int kListWidth = 33;

const ListHelpLine kHelp[] = {
    {1, "Select Card Sets For The Report"},
    {2, nullptr},
    {3, "A separate report will print"},
    {4, "for each card set which has an"},
    {5, "'X' next to its name.  All sets"},
    {6, "containing cards are shown in"},
    {7, "yellow.  Use the following keys"},
    {8, "to select sets for the report:"},
    {10, "UP/DOWN ARROWS - Moves the"},
    {11, "  set name highlight up or down"},
    {12, "  one line."},
    {13, "PAGE UP/DOWN - Displays the"},
    {14, "  previous or next 20 sets in"},
    {15, "  order sorted by set year."},
    {16, "SPACE BAR - Selects / deselects"},
    {17, "  the highlighted set for the"},
    {18, "  report."},
};

struct Fields {
  int name, print;
};

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The cards held in each set. Entry and the update keep a set's totals in
// the catalogue on the data drive, while the list, its marks and the reports
// that follow go by the catalogue of the program directory. The two are
// copies: a set is found on the data-drive record of the same number when
// its name is the same there, else on the first record of its name; a set
// the data-drive catalogue lacks holds nothing.
struct Holdings {
  std::vector<std::string> names;  // by record number, from 1
  std::vector<double> cards;
  std::unordered_map<std::string, std::size_t> first_of_name;
};
Holdings holdings;

void read_holdings() {
  holdings = Holdings{};
  open_required(catalog_name(settings.data_drive()));
  const int name = fld_ref("FILENAME"), cards = fld_ref("TOTALCARDS");
  const int32_t count = tbl_reccount();
  for (int32_t r = 1; r <= count && tbl_go(r) == kTblOk; ++r) {
    holdings.names.push_back(rtrim(fld_str(name)));
    holdings.cards.push_back(fld_double(cards));
    holdings.first_of_name.emplace(holdings.names.back(), holdings.names.size() - 1);
  }
  tbl_close();
}

double cards_held(int32_t recno, const std::string& name) {
  if (recno >= 1) {
    const std::size_t same = static_cast<std::size_t>(recno - 1);
    if (same < holdings.names.size() && holdings.names[same] == name) return holdings.cards[same];
  }
  const auto found = holdings.first_of_name.find(name);
  return found == holdings.first_of_name.end() ? 0 : holdings.cards[found->second];
}

// The cards held in the set on the plain catalogue's current record.
double cards_held_here(const Fields& f) { return cards_held(tbl_recno(), rtrim(fld_str(f.name))); }

// Writes the PRINT mark of the current record, repeating a failed write.
void store_mark(const Fields& f, char mark) {
  if (put_field(f.print, std::string(1, mark))) write_with_retry(tbl_recno());
}

void clear_all_marks(const Fields& f) {
  open_progress_window(34, 22);
  show_progress("  Resetting card sets...  ");
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) store_mark(f, ' ');
  close_progress_window();
}

uint8_t title_colour_of(const SelectPage& p, int row, bool highlighted) {
  const bool holds_cards = p.cards[row] > 0;
  if (highlighted) return holds_cards ? marked_colour : highlight_colour;
  return holds_cards ? emphasis_colour : window_colour;
}

void draw_row(const SelectPage& p, int row, bool highlighted) {
  wn_putc(p.list, row, kMarkColumn, static_cast<uint8_t>(p.marks[row]));
  wn_putsa(p.list, row, kTitleColumn, p.titles[row], title_colour_of(p, row, highlighted));
}

// Reads up to twenty sets from page_top on and draws them; the highlight goes
// to row 0. Rows are blanked to the window's edge so that a long title of an
// earlier page leaves nothing behind.
void fill_page(SelectPage& p, const Fields& f) {
  p.last = kSelectRows - 1;
  int step = tbl_go(p.page_top);
  for (int row = 0; row < kSelectRows; ++row) {
    if (step != kTblOk) {
      // An empty catalogue still shows one (blank) row.
      p.last = std::max(row - 1, 0);
      for (int r = row; r < kSelectRows; ++r) {
        p.titles[r].clear();
        p.marks[r] = ' ';
        p.cards[r] = 0;
        wn_puts(p.list, r, kMarkColumn, std::string(kListWidth - kMarkColumn, ' '));
      }
      break;
    }
    p.titles[row] = rtrim(fld_str(f.name)).substr(0, kListWidth);
    const std::string mark = fld_str(f.print);
    p.marks[row] = mark.empty() ? ' ' : mark[0];
    p.cards[row] = cards_held_here(f);
    step = tbl_skip(1);
  }
  for (int r = 0; r <= p.last; ++r) {
    wn_puts(p.list, r, kMarkColumn, std::string(kListWidth - kMarkColumn, ' '));
    draw_row(p, r, false);
  }
  p.row = 0;
}

void store_page_marks(const SelectPage& p, const Fields& f) {
  if (tbl_go(p.page_top) != kTblOk) return;
  for (int r = 0; r <= p.last; ++r) {
    store_mark(f, p.marks[r] == 'X' ? 'X' : ' ');
    if (tbl_skip(1) != kTblOk) break;
  }
}

void mark_sets_with_cards(const Fields& f) {
  for (int r = tbl_top(); r == kTblOk; r = tbl_skip(1)) store_mark(f, cards_held_here(f) > 0 ? 'X' : ' ');
}

}  // namespace

void select_card_sets() {
  close_main_header();
  read_holdings();
  name_buffer = catalog_name();
  open_required(name_buffer);
  const Fields f{fld_ref("FILENAME"), fld_ref("PRINT")};

  Window* help = open_list_help(1, 3, kListWidth, kSelectRows, kHelp);
  SelectPage& p = select_page;
  p = SelectPage{};
  p.list = open_list_window(1, 42, kListWidth, kSelectRows);
  clear_all_marks(f);
  p.page_top = 1;
  fill_page(p, f);

  // The marks of a page are written when the page is left, whichever way.
  auto leave = [&] {
    store_page_marks(p, f);
    return ListStep::kLeave;
  };
  ListScreen list{
      .page = p,
      .draw_row = [&](int row, bool highlighted) { draw_row(p, row, highlighted); },
      .fill = [&] { fill_page(p, f); },
      // The last page stays, without a bell.
      .page_down =
          [&] {
            if (tbl_go(p.page_top + kSelectRows) != kTblOk) return PageTurn{.fill = false};
            store_page_marks(p, f);
            p.page_top += kSelectRows;
            return PageTurn{};
          },
      .page_up =
          [&] {
            store_page_marks(p, f);
            p.page_top = std::max(p.page_top - kSelectRows, 1);
            return PageTurn{};
          },
      .keys = {{kDosF3, "F3-Print Reports", leave},
               {kDosF4, "F4-Select All Sets Containing Cards",
                [&] {
                  mark_sets_with_cards(f);
                  p.page_top = 1;
                  fill_page(p, f);
                  return ListStep::kStay;
                }},
               {kDosEsc, "Esc-Abandon Reports",
                [&] {
                  report_channel.abandoned = true;
                  return leave();
                }},
               {' ', nullptr,
                [&] {
                  p.marks[p.row] = p.marks[p.row] == 'X' ? ' ' : 'X';
                  return ListStep::kStay;
                }}},
  };
  list.keys.push_back({kDosEnter, nullptr, [&] { return list_down(list); }});
  show_list_keys(list);
  vid_hidecursor();

  run_list(list);

  tbl_close();
  holdings = Holdings{};
  wn_close(p.list);
  p.list = nullptr;
  wn_close(help);
  show_banner();
}
