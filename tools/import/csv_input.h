// Reading the CSV files collectors bring: what spreadsheets and other trackers
// write. The bytes are UTF-8 (a byte-order mark in front is allowed), fields
// are separated by commas or, as spreadsheets set to a decimal comma write
// them, by semicolons; lines end in LF or CR LF, and a quoted field may hold
// separators, doubled quotes and line ends. The parsing itself is libcsv's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
  int line = 0;                     // the line of the file the row begins on, from 1
  std::vector<std::string> fields;  // UTF-8, blanks around unquoted fields removed
};

struct CsvInput {
  std::vector<CsvRow> rows;  // the heading first; rows without any field are left out
  char separator = ',';
  // Set when the file cannot be read as CSV: the line and the reason.
  int error_line = 0;
  std::string error;
};

// Reads a whole file's bytes. A separator is chosen from the first line: a
// semicolon when it holds more semicolons than commas outside quotes.
CsvInput read_csv(std::string_view bytes);

// The code page 437 form of a UTF-8 text; false when a character has no code
// there (or the text is not UTF-8), so that nothing is stored as "?".
bool cp437_exact(const std::string& utf8, std::string* out);
