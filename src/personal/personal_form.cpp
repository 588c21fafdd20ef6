// F3 and F4 in the personal file editor: the eight-field form that adds a
// line or changes the current one.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/main_screen.h"
#include "core/money.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "personal/edit_personal_file.h"
#include "personal/personal_screen.h"
#include "platform/table/table.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

constexpr int kFieldColumn = 15;

// The form's texts as the entry fields edit them, one per field.
struct FormTexts {
  std::string year, card_type, card_no, first_name, last_name, quantity, condition, value;
};

struct FormKind {
  const char* title;
  const char* hints;
  const char* question;
};

const FormKind kAdd = {" ADD NEW RECORD ",
                       "    ENTER/DOWN ARROW-Next Field    UP ARROW-Previous Field    ESC-Abandon Add  ",
                       " Save new record?"};
const FormKind kModify = {" MODIFY RECORD ",
                          "  ENTER/DOWN ARROW-Next Field    UP ARROW-Previous Field    ESC-Abandon Modify ",
                          "   Save record?"};

const char* const kLabels[8] = {"       Year:", "  Card Type:", "Card Number:", " First Name:",
                                "  Last Name:", "   Quantity:", "  Condition:", "      Value:"};

bool valid_condition(char c) { return c == 'G' || c == 'V' || c == 'E' || c == 'N' || c == 'M' || c == ' '; }

void show_field(Window* w, int row, const std::string& text) {
  wn_putsa(w, row, kFieldColumn, text, emphasis_colour);
}

// The condition field: a lower-case letter is taken as its capital; any
// letter but the five conditions rings the bell and the field stays open,
// unless Esc abandons the form.
int edit_condition(Window* w, std::string& text) {
  for (;;) {
    int key = wn_gtext(2, w, 6, kFieldColumn, "", highlight_colour, ' ', 1, text);
    if (text.empty()) text = " ";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (key == kFieldEsc || valid_condition(text[0])) return key;
    show_field(w, 6, text);
    dos_print("\a");
  }
}

// Edits field n (1..8); returns the key that ended it.
int edit_field(Window* w, int n, FormTexts& t) {
  int16_t number = 0;
  float value = 0;
  switch (n) {
    case 1: return wn_gint(2, w, 0, kFieldColumn, "", highlight_colour, ' ', &number, 4, 0, 9999, t.year);
    case 2: return wn_gtext(2, w, 1, kFieldColumn, "", highlight_colour, ' ', 19, t.card_type);
    case 3: return wn_gint(2, w, 2, kFieldColumn, "", highlight_colour, ' ', &number, 4, 0, 9999, t.card_no);
    case 4: return wn_gtext(2, w, 3, kFieldColumn, "", highlight_colour, ' ', 13, t.first_name);
    case 5: return wn_gtext(2, w, 4, kFieldColumn, "", highlight_colour, ' ', 13, t.last_name);
    case 6: return wn_gint(2, w, 5, kFieldColumn, "", highlight_colour, ' ', &number, 2, 0, 99, t.quantity);
    case 7: return edit_condition(w, t.condition);
    default:
      return wn_gfloat(2, w, 7, kFieldColumn, "", highlight_colour, ' ', &value, 7, 2, 0, 9999, t.value);
  }
}

const std::string& field_text(const FormTexts& t, int n) {
  const std::string* texts[8] = {&t.year,      &t.card_type, &t.card_no,   &t.first_name,
                                 &t.last_name, &t.quantity,  &t.condition, &t.value};
  return *texts[n - 1];
}

int ask_to_save(const FormKind& kind) {
  static const std::string rule(18, '\xC4');
  const MenuTable menu = {
      menu_heading(0, 1, kind.question),
      menu_heading(1, 1, rule.c_str()),
      {2, 7, " Yes ", 1},
      {3, 7, " No  ", 2},
  };
  return popup_menu_or_end(16, 29, 20, 4, menu);
}

// Runs the form until the user saves (true) or abandons it (false).
bool run_form(const FormKind& kind, FormTexts& t) {
  Window* w = wn_create(0, 6, 21, 36, 8, window_colour, border_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  title_bright(w, kind.title);
  show_status(kind.hints);
  for (int row = 0; row < 8; ++row) {
    wn_puts(w, row, 2, kLabels[row]);
    show_field(w, row, field_text(t, row + 1));
  }
  bool saved = false;
  int field = 1;
  while (field <= 8) {
    int key = edit_field(w, field, t);
    show_field(w, field - 1, field_text(t, field));
    if (key == kFieldEsc) break;
    if (key == kFieldEnter || key == kFieldDown)
      ++field;
    else if (key == kFieldUp && field > 1)
      --field;
    if (field <= 8) continue;
    int answer = ask_to_save(kind);
    if (answer == 1) saved = true;
    if (answer == 2) field = 1;
  }
  wn_close(w);
  return saved;
}

// The entry field has already checked the text; blanks read 0.
double whole_number(const std::string& text) {
  return static_cast<double>(std::strtol(text.c_str(), nullptr, 10));
}

// False, after showing why, when a field does not take what was typed; the
// line is then not written.
bool store_form(const FormTexts& t) {
  const PersonalFields& f = personal.fields;
  return put_field(f.year, whole_number(t.year)) && put_field(f.card_type, t.card_type) &&
         put_field(f.card_no, whole_number(t.card_no)) && put_field(f.first_name, t.first_name) &&
         put_field(f.last_name, t.last_name) && put_field(f.quantity, whole_number(t.quantity)) &&
         put_field(f.condition, t.condition.empty() ? std::string(" ") : t.condition) &&
         // The typed text is read exactly; the double then prints back to the same two decimals.
         put_field(f.value, static_cast<double>(cents_of_text(t.value, 0)) / 100.0);
}

// The whole number right-aligned in `width` columns.
std::string number_text(int width, double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.0f", width, value);
  return buf;
}

}  // namespace

void add_personal_line() {
  draw_personal_row(personal.row);
  FormTexts t;
  t.year = personal.year_text;
  t.card_type = personal.card_type_text;
  bool saved = run_form(kAdd, t);
  personal.year_text = t.year;
  personal.card_type_text = t.card_type;
  if (!saved) return;
  tbl_go(0);
  if (store_form(t)) append_with_retry();
  tbl_top();
  fill_personal_page();
}

void modify_personal_line() {
  draw_personal_row(personal.row);
  const PersonalRow& row = personal.rows[personal.row];
  FormTexts t;
  t.year = number_text(4, row.year);
  t.card_type = row.card_type;
  t.card_no = number_text(4, row.card_no);
  t.first_name = row.first_name;
  t.last_name = row.last_name;
  t.quantity = number_text(2, row.quantity);
  t.condition = row.condition;
  t.value = dollars_text(row.value_cents);
  t.value.insert(0, t.value.size() < 7 ? 7 - t.value.size() : 0, ' ');
  if (!run_form(kModify, t)) return;
  const int32_t recno = row.recno;
  tbl_go(recno);
  if (store_form(t)) write_with_retry(recno);
  tbl_go(recno);
  fill_personal_page();
}
