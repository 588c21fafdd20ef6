// Reading character fields of a run of records in bulk, beside the numeric
// bulk reads of table.h: a walk over a whole catalogue reads each record's
// segment letters with its numbers, without a positioning per record.
#pragma once

#include <cstdint>

// The first character of fields `fields[0..nfields)` (at most 32) of records
// first..first+count-1 of the selected table into out[(record - first) *
// nfields + j], a NUL read as a blank (as fld_str pads it). Through the same
// read-ahead block as tbl_read_numbers, so that the numbers and letters of
// one run are read from the file once. Neither the record buffer nor the
// position change. Returns how many records were read (fewer when the table
// ends sooner), -1 after reporting when a field is unknown or the file
// cannot be read.
[[nodiscard]] int32_t tbl_read_letters(int32_t first, int32_t count, const int* fields, int nfields,
                                       char* out);

// tbl_read_held for one-character fields (copy counts), the counts given as
// digits: of records first..first+count-1 of the selected table, those whose
// fields `fields[0..nfields)` (at most 32) hold a byte other than a blank or
// a zero digit, their places in the run (record - first, ascending) into
// at[] and their fields into digits[j * nfields + f]: a digit as its value,
// any other byte 0 (as a one-character field reads). at[] and digits[] have
// room for `count` records. Returns how many were found, -1 after reporting
// a field wider than one character or a failed read. The buffer and position
// stay.
[[nodiscard]] int32_t tbl_read_held_digits(int32_t first, int32_t count, const int* fields, int nfields,
                                           int32_t* at, int8_t* digits);
