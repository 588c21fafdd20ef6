// State and operations of the data-entry screens, shared by full-screen
// entry, its search and totals, and quick entry (which works on card table
// entry 0 through the same line operations).
#pragma once

#include <cstdint>

struct Window;

constexpr int kEntryRows = 20;

// One line of the entry page as it is drawn.
struct EntryLine {
  char number[12];      // "%5d" (room for any whole number, not only five digits)
  char value[12];       // dollars, "%10.2lf"
  char name[34];        // the card's display name
  char mark;            // '_', G V E N M, '*'; 0 for a line never derived
  int64_t value_cents;  // the amount the value text shows, exact
};

struct EntryScreen {
  Window* window = nullptr;  // the list, or quick entry's card-line window
  int page = 1;
  int first_index = 1;  // card table index of the page's first line
  int row = 0;
  int last_row = 19;
  bool last_page = false;
  int current_card = 1;
  char pending_mark = '_';
  EntryLine lines[kEntryRows] = {};
};

extern EntryScreen entry;

// Columns of a line inside its window.
constexpr int kNumberCol = 1;
constexpr int kMarkCol = 12;
constexpr int kNameCol = 19;
constexpr int kValueCol = 46;

// The amount of a card's copies in hundredths of a cent, and its mark: no
// copy '_', one copy its condition's letter (unrounded value), two or more
// '*' (each one-copy value rounded to a cent, times its count).
struct LineValue {
  char mark;
  int64_t hundredths;
};
LineValue line_value(int card);
// The value text and exact cents of a line for an amount in hundredths of a cent.
void set_line_value(EntryLine& line, int64_t hundredths);

// Fills the current page's lines and draws them; row 0.
void draw_entry_page();
// Mark and value text of the current row's line from the current card.
void derive_line();
// Applies the pending mark to the current card and redraws the line's mark and value.
void commit_line();
// The editor of the current card's five counts, in a one-line window at
// (row, col) of `width`; ends with commit_line.
void edit_quantities(int row, int col, int width);
// Full-screen entry's editor, under the cursor line.
void edit_quantities();
void show_entry_help();

// The mark a key sets on a line (G, V, E, N, M, blank or '_'; the letters
// in either case), or 0 when the key sets none.
char mark_of_key(int key);
// The blank, mark and blank of a line at columns 11 to 13 in `attr`.
void draw_mark_cells(int row, char mark, uint8_t attr);
// The bell, as the list screens ring it.
void entry_beep();

// F2 (menu, then one of the searches) and F3.
void search_entry();
void search_by_number();
void search_by_name();
void show_totals();

// Draws the page that holds card `card` (1-based in the set) and puts the bar
// on its line.
void show_entry_card(int card);
