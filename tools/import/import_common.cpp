/*
 * Shared parsing for the import commands. Headings lowers and trims each heading so find can match
 * aliases in any letter case, and field_at trims each field. parse_dollars feeds parse_base_value,
 * which turns a value column into base cents that must fit the value tables' eight digits.
 */
#include <cctype>

#include "tools/import/import_commands.h"

#include "core/money.h"

namespace {

// Trims any isspace character, a wider set than field_at's spaces and tabs; the unsigned char
// casts keep bytes above 127 from reaching isspace and tolower as negative values.
std::string lower_trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out = s.substr(b, e - b);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Headings::Headings(const CsvRow& heading) {
  for (const std::string& f : heading.fields) names_.push_back(lower_trimmed(f));
}

// Aliases are tried in the order given, so an earlier alias wins even if a later one sits in an
// earlier column; aliases must be lower case to match.
int Headings::find(std::initializer_list<const char*> aliases) const {
  for (const char* a : aliases)
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == a) return static_cast<int>(i);
  return -1;
}

std::string field_at(const CsvRow& row, int col) {
  if (col < 0 || static_cast<std::size_t>(col) >= row.fields.size()) return "";
  const std::string& s = row.fields[static_cast<std::size_t>(col)];
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

bool parse_whole(const std::string& text, int64_t* out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Empty text or a lone sign fails; the 12-digit cap keeps v far inside int64_t. "-007" gives -7.
  if (i == text.size() || text.size() - i > 12) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = negative ? -v : v;
  return true;
}

bool parse_dollars(const std::string& in, int64_t* cents) {
  std::string text = in;
  if (!text.empty() && text[0] == '$') text.erase(0, 1);
  // The first dot or comma splits units from decimals. "$12.5" gives 12 and 50, so 1250 cents, and
  // "12." gives 1200. ".5" fails, and so does any sign.
  std::size_t dot = text.find_first_of(".,");
  std::string units = text.substr(0, dot);
  std::string decimals = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (decimals.size() > 2 || units.empty() || units.size() > 9) return false;
  for (char c : units + decimals)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  while (decimals.size() < 2) decimals += '0';
  *cents = std::stoll(units) * 100 + std::stoll(decimals);
  return true;
}

// The value tables' BASE field holds eight digits of cents.
constexpr int64_t kLargestBaseValue = 99999999;

bool parse_base_value(const std::string& text, const ImportOptions& o, int64_t* base, std::string* why) {
  int64_t cents = 0;
  if (!parse_dollars(text, &cents)) {
    *why = "value \"" + text + "\" is not an amount of dollars";
    return false;
  }
  *base = o.base ? cents : round_half_up(cents * 100, kConditionFactor[o.condition]);
  // Under --base the amount itself is checked, so "1000000.00", 100000000 cents, is too large.
  if (*base > kLargestBaseValue) {
    *why = "value \"" + text + "\" is too large";
    return false;
  }
  return true;
}

std::string error_at(const ImportOptions& o, int line, const std::string& reason) {
  return o.file + ":" + std::to_string(line) + ": " + reason;
}
