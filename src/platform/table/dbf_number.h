// Text of numeric fields as dBASE writes and reads it.
#pragma once

#include <string>
#include <string_view>

// The field text of `value` in a numeric field of `width` and `decimals`:
// right-aligned, rounded half away from zero on the value's shortest decimal
// form, `width` asterisks when the integer part does not fit. Sets *overflow
// when the asterisks were written.
std::string dbf_format_number(double value, int width, int decimals, bool* overflow = nullptr);

// The value of a field's text: leading blanks, an optional sign, digits and a
// decimal point (or comma); blanks, asterisks and text without digits read 0.
double dbf_parse_number(std::string_view text);
