// The three import commands. Each checks the whole file before it writes
// anything: any error refuses the whole file, with one "FILE:LINE: reason"
// line per error, and leaves every table as it was. Identical duplicate rows
// are merged. A dry run reports what would change and writes nothing.
#pragma once

#include <string>
#include <vector>

#include "tools/import/csv_input.h"
#include "tools/import/import_context.h"

struct ImportOptions {
  std::string file;  // as named on the command line, for the messages
  bool dry_run = false;
  // collection
  bool add = false;  // counts are added rather than replacing the cards' counts
  // set
  std::string set_name;  // UTF-8
  int year = -1;         // -1: taken from the name's first four digits
  std::string type;      // UTF-8; empty: the name's words after the year
  // set, prices: the condition a value is quoted for (0 good .. 4 mint), or base values
  int condition = 3;
  bool base = false;
};

struct ImportOutcome {
  std::vector<std::string> errors;  // "FILE:LINE: reason"
  std::vector<std::string> report;  // what changed (or would)
};

// Each returns 0 when done (or, in a dry run, when it would be), 1 when the
// file is refused (the reasons in outcome->errors), 2 when a table could not
// be read or written (the reason in outcome->errors).
int import_collection(ImportContext& cx, const CsvInput& csv, const ImportOptions& options,
                      ImportOutcome* outcome);
int import_set(ImportContext& cx, const CsvInput& csv, const ImportOptions& options, ImportOutcome* outcome);
int import_prices(ImportContext& cx, const CsvInput& csv, const ImportOptions& options,
                  ImportOutcome* outcome);

// ---- shared by the commands ----------------------------------------------

// The columns of a heading row, found by name in any letter case.
class Headings {
 public:
  explicit Headings(const CsvRow& heading);
  // The column of the first alias present, -1 when none is.
  int find(std::initializer_list<const char*> aliases) const;

 private:
  std::vector<std::string> names_;  // lower case, blanks trimmed
};

// The field of a row at a column ("" when the row is shorter or col < 0).
std::string field_at(const CsvRow& row, int col);

// A whole number written as digits (a sign allowed); false otherwise.
bool parse_whole(const std::string& text, int64_t* out);
// An amount of dollars with at most two decimals ("12", "12.5", "12.50",
// "$12.50", a decimal comma too) as cents; false otherwise.
bool parse_dollars(const std::string& text, int64_t* cents);

// A value column's amount as a base value in cents: the amount itself under
// --base, else the quoted condition's value over that condition's factor,
// rounded to the cent. False, with the reason for the line, when the text is
// not an amount or the base value does not fit the value tables.
bool parse_base_value(const std::string& text, const ImportOptions& o, int64_t* base, std::string* why);

// The message line of an error.
std::string error_at(const ImportOptions& o, int line, const std::string& reason);
