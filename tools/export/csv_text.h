// CSV text as spreadsheets and the csv modules of scripting languages read it:
// fields separated by commas, each line ended by CR LF, and a field quoted
// when it holds a comma, a quote, a CR or an LF, its quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One field, quoted only when it has to be.
std::string csv_field(std::string_view text);

// One line: the fields joined by commas, then CR LF.
std::string csv_line(const std::vector<std::string>& fields);
