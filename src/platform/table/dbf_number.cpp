#include "platform/table/dbf_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

std::string asterisks(int width, bool* overflow) {
  if (overflow) *overflow = true;
  return std::string(static_cast<size_t>(width > 0 ? width : 0), '*');
}

// Rounds the unsigned decimal text `digits` (digits and at most one '.') to
// `decimals` places, half away from zero: the sign is handled by the caller, so
// rounding the magnitude up is "away from zero".
std::string round_decimal(const std::string& digits, int decimals) {
  // Built by construction rather than assignment: GCC 12 at -O2 warns falsely
  // (-Wrestrict) on assigning a substring to a string.
  const auto dot = digits.find('.');
  std::string whole(digits, 0, dot);
  std::string frac = dot == std::string::npos ? std::string() : std::string(digits, dot + 1);
  if (whole.empty()) whole.push_back('0');
  bool round_up = static_cast<int>(frac.size()) > decimals && frac[static_cast<size_t>(decimals)] >= '5';
  frac.resize(static_cast<size_t>(decimals), '0');
  std::string all = whole + frac;
  if (round_up) {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      all.insert(all.begin(), '1');
    else
      ++all[static_cast<size_t>(i)];
  }
  size_t whole_len = all.size() - static_cast<size_t>(decimals);
  // Leading zeros of the integer part go, but one digit always stays before the point.
  size_t nz = all.find_first_not_of('0');
  if (nz == std::string::npos || nz >= whole_len) nz = whole_len - 1;
  std::string out(all, nz, whole_len - nz);
  if (decimals > 0) {
    out.push_back('.');
    out.append(all, whole_len, std::string::npos);
  }
  return out;
}

}  // namespace

std::string dbf_format_number(double value, int width, int decimals, bool* overflow) {
  if (overflow) *overflow = false;
  if (width <= 0) return std::string();
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return asterisks(width, overflow);
  // The shortest text that reads back as the same double is the value the user
  // meant (8.995, not 8.99499999...), so rounding works on that text.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  if (res.ec != std::errc()) return asterisks(width, overflow);
  std::string text = round_decimal(std::string(buf, res.ptr), decimals);
  bool is_zero = text.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !is_zero) text.insert(text.begin(), '-');
  if (static_cast<int>(text.size()) > width) return asterisks(width, overflow);
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

double dbf_parse_general(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0')) ++i;
  // Whole numbers, by far the most common field text, are read directly: up to
  // 15 digits are exact in a double. Anything else takes the general way below.
  {
    size_t j = i;
    bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    const size_t first_digit = j;
    int64_t whole = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - first_digit < 15)
      whole = whole * 10 + (text[j++] - '0');
    const bool ends_whole =
        j == text.size() || (text[j] != '.' && text[j] != ',' && !(text[j] >= '0' && text[j] <= '9'));
    if (j > first_digit && ends_whole)
      return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  }
  std::string clean;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') clean += '-';
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
  }
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      clean += c;
      digits = true;
    } else if ((c == '.' || c == ',') && !point) {
      clean += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  double out = 0.0;
  auto res = std::from_chars(clean.data(), clean.data() + clean.size(), out);
  if (res.ec != std::errc()) return 0.0;
  return out;
}
