// Entry fields: one line of text or one number edited in place.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/textwin/textwin.h"
#include "platform/textwin/video.h"
#include "platform/textwin/window.h"

namespace {

enum class Kind { kText, kInt, kFloat };

struct FieldRules {
  Kind kind;
  int width;
  int decimals;
  double lowest;
  double highest;
};

bool is_number(Kind k) { return k != Kind::kText; }

bool accepts_char(const FieldRules& f, unsigned char ch) {
  switch (f.kind) {
    case Kind::kText: return ch >= 32 && ch != 127;
    case Kind::kInt: return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+';
    case Kind::kFloat: return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.';
  }
  return false;
}

struct Parsed {
  bool ok = false;        // could still become a number (typing) / is one (complete)
  bool complete = false;  // holds at least one digit, or nothing at all
  double value = 0;
};

// Reads a number field's text: blanks around it, an optional sign, digits
// and, in a decimal field, one point with at most `decimals` digits after it.
// Exact decimal arithmetic, independent of the locale's decimal point.
Parsed parse_number(const std::string& text, const FieldRules& f) {
  Parsed p;
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) {
    p.ok = p.complete = true;
    return p;
  }
  size_t e = text.find_last_not_of(' ');
  std::string t = text.substr(b, e - b + 1);
  size_t i = 0;
  bool negative = false;
  if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
  long long whole = 0, frac = 0, scale = 1;
  int digits = 0, frac_digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        if (++frac_digits > f.decimals) return p;
        frac = frac * 10 + (c - '0');
        scale *= 10;
      } else if (whole < 100000000000LL) {
        whole = whole * 10 + (c - '0');
      }
    } else if (c == '.' && f.kind == Kind::kFloat && !point && f.decimals > 0) {
      point = true;
    } else {
      return p;  // a blank inside, a second sign or point
    }
  }
  p.ok = true;
  p.complete = digits > 0;
  p.value = static_cast<double>(whole) + static_cast<double>(frac) / static_cast<double>(scale);
  if (negative) p.value = -p.value;
  return p;
}

bool in_range(const FieldRules& f, double v) {
  if (f.kind == Kind::kInt && (v < -32768 || v > 32767)) return false;
  return v >= f.lowest && v <= f.highest;
}

int end_code(int key) {
  const int ch = kb_char(key);
  if (ch == 13) return kFieldEnter;
  if (ch == 27) return kFieldEsc;
  if (key == kKeyTab) return kFieldTab;
  if (key == kKeyShiftTab) return kFieldShiftTab;
  const bool extended = ch == 0 || (ch == 0xE0 && kb_scan(key) != 0);
  if (extended && kb_scan(key) == kScanUp) return kFieldUp;
  if (extended && kb_scan(key) == kScanDown) return kFieldDown;
  return 0;
}

class FieldEditor {
 public:
  FieldEditor(Window* w, int row, int col, uint8_t attr, char fill, FieldRules rules, std::string start)
      : w_(w), row_(row), col_(col), attr_(attr), fill_(fill), f_(rules) {
    const size_t last = start.find_last_not_of(' ');
    text_ = last == std::string::npos ? std::string() : start.substr(0, last + 1);
    if (static_cast<int>(text_.size()) > f_.width) text_.resize(static_cast<size_t>(f_.width));
  }

  // Runs the field to its end; returns the end code, leaves the padded text.
  int run(double* value) {
    for (;;) {
      draw();
      const int key = kb_getkey();
      const int code = end_code(key);
      if (code != 0) {
        if (!is_number(f_.kind)) return code;
        const Parsed p = parse_number(text_, f_);
        if (p.ok && p.complete && in_range(f_, p.value)) {
          *value = p.value;
          return code;
        }
        kb_bell();  // stays open until the number is acceptable
        first_key_ = false;
        continue;
      }
      // A refused key does not count as the first: the next one may still replace the number.
      if (handle(key)) first_key_ = false;
    }
  }

  std::string padded() const {
    std::string out = text_;
    out.resize(static_cast<size_t>(f_.width), ' ');
    return out;
  }

 private:
  int size() const { return static_cast<int>(text_.size()); }

  void draw() {
    for (int i = 0; i < f_.width; ++i) {
      const uint8_t ch =
          i < size() ? static_cast<uint8_t>(text_[static_cast<size_t>(i)]) : static_cast<uint8_t>(fill_);
      window_put(w_, row_, col_ + i, Cell{ch, attr_});
    }
    // Past the last place the cursor shows on the last one.
    const int c = std::min({col_ + cursor_, col_ + f_.width - 1, w_->width - 1});
    vid_setcursor(0, w_->text_top + std::clamp(row_, 0, w_->height - 1), w_->text_left + c);
  }

  // False when the key was refused.
  bool handle(int key) {
    const int ch = kb_char(key);
    const int scan = kb_scan(key);
    const bool extended = ch == 0 || (ch == 0xE0 && scan != 0);
    if (extended) {
      switch (scan) {
        case kScanLeft: cursor_ = std::max(cursor_ - 1, 0); return true;
        case kScanRight: cursor_ = std::min(cursor_ + 1, size()); return true;
        case kScanHome: cursor_ = 0; return true;
        case kScanEnd: cursor_ = size(); return true;
        case kScanIns: insert_ = !insert_; return true;
        case kScanDel:
          if (cursor_ < size()) text_.erase(static_cast<size_t>(cursor_), 1);
          return true;
        default: kb_bell(); return false;
      }
    }
    if (ch == 8) {
      if (cursor_ > 0) text_.erase(static_cast<size_t>(--cursor_), 1);
      return true;
    }
    if (!accepts_char(f_, static_cast<unsigned char>(ch))) {
      kb_bell();
      return false;
    }
    return type(static_cast<char>(ch));
  }

  bool type(char ch) {
    std::string candidate = text_;
    int cursor = cursor_;
    // A number typed as the first key replaces the one shown.
    if (first_key_ && is_number(f_.kind)) {
      candidate.clear();
      cursor = 0;
    }
    if (insert_ && static_cast<int>(candidate.size()) >= f_.width) {
      kb_bell();  // a full field has no room to insert
      return false;
    }
    // Typing over a full field goes on replacing its last place, so a
    // one-place field takes each new key without a Backspace first.
    if (!insert_ && cursor >= f_.width) cursor = f_.width - 1;
    if (insert_ || cursor >= static_cast<int>(candidate.size()))
      candidate.insert(static_cast<size_t>(cursor), 1, ch);
    else
      candidate[static_cast<size_t>(cursor)] = ch;
    if (is_number(f_.kind) && !parse_number(candidate, f_).ok) {
      kb_bell();
      return false;
    }
    text_ = candidate;
    cursor_ = cursor + 1;
    return true;
  }

  Window* w_;
  int row_, col_;
  uint8_t attr_;
  char fill_;
  FieldRules f_;
  std::string text_;  // what was typed, without the empty places
  int cursor_ = 0;    // 0..size(); size() is just past the text
  bool insert_ = false;
  bool first_key_ = true;
};

// A field that cannot be shown (no window, no width) edits nothing and ends as Esc.
constexpr int kNotEdited = -1;

int edit(Window* w, int row, int col, std::string_view prompt, uint8_t attr, char fill, FieldRules rules,
         std::string& buffer, double* value) {
  if (!window_is_open(w) || rules.width < 1) return kNotEdited;
  if (!prompt.empty()) wn_puts(w, row, col, prompt);
  FieldEditor editor(w, row, col + static_cast<int>(prompt.size()), attr, fill, rules, buffer);
  double scratch = 0;
  const int code = editor.run(value != nullptr ? value : &scratch);
  buffer = editor.padded();
  vid_changed();
  return code;
}

void copy_out(const std::string& text, char* buffer) {
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
}

}  // namespace

int wn_gtext(int /*mode*/, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr,
             char fill, int width, std::string& buffer, std::string_view, std::string_view) {
  const int code =
      edit(w, row, col, prompt, field_attr, fill, FieldRules{Kind::kText, width, 0, 0, 0}, buffer, nullptr);
  return code == kNotEdited ? kFieldEsc : code;
}

int wn_gint(int /*mode*/, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
            int16_t* target, int width, int lowest, int highest, std::string& buffer, std::string_view,
            std::string_view) {
  double value = 0;
  const FieldRules rules{Kind::kInt, std::min(width, 6), 0, double(lowest), double(highest)};
  const int code = edit(w, row, col, prompt, field_attr, fill, rules, buffer, &value);
  if (code == kNotEdited) return kFieldEsc;
  if (target != nullptr) *target = static_cast<int16_t>(value);
  return code;
}

int wn_gfloat(int /*mode*/, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr,
              char fill, float* target, int width, int decimals, double lowest, double highest,
              std::string& buffer, std::string_view, std::string_view) {
  double value = 0;
  const FieldRules rules{Kind::kFloat, width, std::max(decimals, 0), lowest, highest};
  const int code = edit(w, row, col, prompt, field_attr, fill, rules, buffer, &value);
  if (code == kNotEdited) return kFieldEsc;
  if (target != nullptr) *target = static_cast<float>(value);
  return code;
}

// The character-buffer forms leave the buffer alone when nothing was edited.
namespace {
bool editable(Window* w, int width) { return window_is_open(w) && width >= 1; }
}  // namespace

int wn_gtext(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
             int width, char* buffer, std::string_view help, std::string_view error) {
  std::string text = buffer != nullptr ? std::string(buffer) : std::string();
  const int code = wn_gtext(mode, w, row, col, prompt, field_attr, fill, width, text, help, error);
  if (buffer != nullptr && editable(w, width)) copy_out(text, buffer);
  return code;
}

int wn_gint(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
            int16_t* target, int width, int lowest, int highest, char* buffer, std::string_view help,
            std::string_view error) {
  std::string text = buffer != nullptr ? std::string(buffer) : std::string();
  const int code =
      wn_gint(mode, w, row, col, prompt, field_attr, fill, target, width, lowest, highest, text, help, error);
  if (buffer != nullptr && editable(w, width)) copy_out(text, buffer);
  return code;
}

int wn_gfloat(int mode, Window* w, int row, int col, std::string_view prompt, uint8_t field_attr, char fill,
              float* target, int width, int decimals, double lowest, double highest, char* buffer,
              std::string_view help, std::string_view error) {
  std::string text = buffer != nullptr ? std::string(buffer) : std::string();
  const int code = wn_gfloat(mode, w, row, col, prompt, field_attr, fill, target, width, decimals, lowest,
                             highest, text, help, error);
  if (buffer != nullptr && editable(w, width)) copy_out(text, buffer);
  return code;
}
