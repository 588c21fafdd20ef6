// dBASE III tables (.DBF) and single-key indexes (.NDX).
//
// Many tables may be open; one is selected, and every record and field
// operation acts on the selected table's one record buffer. Names are DOS file
// names (a drive letter is optional) and carry their extension. The library
// reports its own errors through the reporter the program installs; callers
// only test the results below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Results of the positioning operations.
constexpr int kTblOk = 0;
constexpr int kTblBof = 1;  // tbl_go(0) / past the end, or skipped before the first record
constexpr int kTblEof = 3;  // skipped past the last record, or an empty table

// Where the library's messages go ("TABLE.DBF: header length 9000 is beyond the end of the file").
using TableReporter = std::function<void(const std::string& message)>;
void tbl_set_reporter(TableReporter reporter);  // default: standard error

// One field of a table to be created.
struct FieldSpec {
  std::string name;  // up to 10 characters, letters, digits, underscore
  char type;         // 'C', 'N', 'D' or 'L'
  int width;
  int decimals = 0;
};

// Creates (or replaces) an empty table with these fields. 0, or negative after reporting.
[[nodiscard]] int tbl_create(const std::string& name, const std::vector<FieldSpec>& fields);

[[nodiscard]] int tbl_open(
    const std::string& name);  // reference >= 0, selected, no index; negative on failure
int tbl_select(int ref);       // returns the previously selected reference (-1: none)
int tbl_selected();            // the selected reference, -1 when none
void tbl_close();              // the selected table and its indexes
void tbl_close_all();

int tbl_go(int32_t recno);
int tbl_top();
int tbl_bottom();
int tbl_skip(int32_t count);
int32_t tbl_recno();
int32_t tbl_reccount();

[[nodiscard]] int tbl_write(int32_t recno);  // 0, non-zero on failure; 0 or past the end appends
[[nodiscard]] int tbl_delete(int32_t recno);
[[nodiscard]] int tbl_recall(int32_t recno);
int tbl_is_deleted();
[[nodiscard]] int tbl_pack();                                     // 0, non-zero on failure
[[nodiscard]] int tbl_remove_range(int32_t first, int32_t last);  // 0, non-zero on failure

// Field access on the selected table's record buffer.
int fld_ref(std::string_view name);         // case ignored; negative when absent
std::string fld_str(int field);             // blank-padded to the width
void fld_get(int field, std::string* out);  // fld_str into a string that keeps its room
double fld_double(int field);               // blanks read 0
[[nodiscard]] int fld_replace(int field, std::string_view text);
[[nodiscard]] int fld_replace(int field, double value);
int fld_count();
std::string fld_name(int field);
char fld_type(int field);
int fld_width(int field);
int fld_decimals(int field);

// Numeric fields `fields[0..nfields)` (at most 32) of records first..first+count-1 of the
// selected table, read in bulk into out[(record - first) * nfields + j]
// (blanks read 0). Neither the record buffer nor the position change. Returns
// how many records were read (fewer when the table ends sooner), -1 after
// reporting when a field is unknown or the file cannot be read.
[[nodiscard]] int32_t tbl_read_numbers(int32_t first, int32_t count, const int* fields, int nfields,
                                       double* out);

// The first record from `first` on whose numeric fields `fields[0..nfields)`
// may hold a number other than 0 (reccount() + 1 when none does), -1 after
// reporting a failure. Cheap: the bytes are looked at, not parsed (blanks and
// zero digits read 0; anything else counts as held: read such a record with
// tbl_read_numbers). The buffer and position stay. A walk over runs of a
// large table finds the next held record once for all the runs before it.
[[nodiscard]] int32_t tbl_next_held(int32_t first, const int* fields, int nfields);

// Records first..first+count-1 of the selected table that may hold a number
// other than 0 in `fields[0..nfields)` (told from the bytes as tbl_next_held
// tells them): their places in the run (record - first, ascending) into
// at[], their fields' numbers into out[j * nfields + f] as tbl_read_numbers
// reads them. The file is read ahead in large blocks, so that a walk over
// consecutive runs reads it once and parses only the records that hold
// something. Records past the end read blank. Returns how many were found,
// -1 after reporting a failure. The buffer and position stay.
int32_t tbl_read_held(int32_t first, int32_t count, const int* fields, int nfields, int32_t* at, double* out);

// The numeric fields of records first + at[0..n) (at ascending, each record
// within the table) into out[j * nfields + f], as tbl_read_numbers reads
// them. A run that starts where the last one ended, or a little past it, is
// read ahead in large blocks; one far from it reads just its own records.
// Returns n, -1 after reporting a failure. The buffer and position stay.
int32_t tbl_read_numbers_at(int32_t first, const int32_t* at, int32_t n, const int* fields, int nfields,
                            double* out);

// Records first..first+count-1 of the selected table whose numeric field
// `field` may hold one of the whole numbers wanted[0..nwanted) (at most 4,
// each 1 or more): a field holding a whole number as dBASE writes it
// (blanks, then up to nine digits without a leading zero) is told by its
// bytes; any other text (a sign, a point, leading zeros, NULs) is a record
// that may hold one, to be read with fld_double. Their places in the run
// (record - first, ascending) into at[] (room for count). Records past the
// end are not looked at. A run next to the last one read is read ahead.
// Returns how many were found, -1 after reporting a failure. The buffer and
// the position stay.
[[nodiscard]] int32_t tbl_find_numbers(int32_t first, int32_t count, int field, const int32_t* wanted,
                                       int nwanted, int32_t* at);

// Indexes of the selected table. The latest opened or created index orders it.
[[nodiscard]] int idx_open(const std::string& name);  // reference >= 0, negative on failure
int idx_close(int ref);
[[nodiscard]] int idx_create(const std::string& name, const std::string& expression, int unique, int safety);

// The DOS name of the selected table's file ("" when none), for messages.
std::string tbl_name();

// Removes the new file that a rewrite of the table or index `name` (a pack,
// a removal of records, a creation, an index build) leaves beside it when the
// run is killed before the rename. Only that one file goes, and only when it
// is a plain file; a drive that is not ready is passed over without a word.
// Returns whether a file was removed.
bool tbl_remove_leftover(const std::string& name);
