// State of the personal file editor while it runs, shared by its modules.
#pragma once

#include "core/list_screen.h"
#include "core/money.h"

#include <cstdint>
#include <string>

struct Window;

constexpr int kPageRows = 20;
constexpr int kLineWidth = 74;

// One line of the page as read from the table.
struct PersonalRow {
  std::string first_name;  // 13, blank-padded as stored
  std::string last_name;   // 13
  std::string card_type;   // 19
  int16_t card_no = 0;
  int16_t year = 0;
  int16_t quantity = 0;
  std::string condition;    // 1
  int64_t value_cents = 0;  // TOT_VALUE, exact
  // 0 for the placeholder line of an empty file, which names no record.
  int32_t recno = 0;
  bool marked = false;
};

// The eight fields of the personal file, looked up once per visit.
struct PersonalFields {
  int year = -1, card_type = -1, card_no = -1, first_name = -1, last_name = -1, quantity = -1, condition = -1,
      value = -1;
};

// The list's page (ListPage: the bar's row and the last filled row) and what
// the editor keeps while it runs.
struct PersonalScreen : ListPage {
  Window* window = nullptr;
  int table = -1;
  int index = -1;  // the index that orders the table now
  PersonalFields fields;
  PersonalRow rows[kPageRows];
  bool marks_changed = false;
  // What was last typed into Add's Year and Card Type (Year also by the year
  // search), offered again by the next Add of this visit.
  std::string year_text;
  std::string card_type_text;
};

extern PersonalScreen personal;

// The list's column header.
extern const char* const kPersonalHeader;

// The line of a row as the list shows it (74 characters).
std::string personal_line(const PersonalRow& row);
// Draws a row in the list colours (error colour when marked), or in the bar colours.
void draw_personal_row(int row);
void draw_personal_bar(int row);

// A window's title, centred in its top border in the bright window colour.
void title_bright(Window* w, const char* text);

// Creates the index of an order (1 by year, else by name) afresh; it then orders the table.
void order_personal_file(int order);

void search_personal_file();
void add_personal_line();
void modify_personal_line();
// Removes marked lines when marks changed this visit, then stores the totals.
void leave_personal_file();
