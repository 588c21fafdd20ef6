// Storing numeric fields of many records in few large writes: a price list
// of a hundred thousand lines changes as many value records, a set's save
// rewrites up to 1,723 quantity records and an update of every set's totals
// as many catalogue records, which one positioned write each would make as
// many system calls.
#pragma once

#include <cstdint>
#include <vector>

// Stores values[i] into numeric field `field` of record records[i] of the
// selected table, for i in 0..n-1; the records ascend and lie within the
// table. The rest of each record stays as it is on disk, and the header's
// date becomes today's as for any write; the record buffer and the position
// are left as they were. A table ordered by an open index is refused (its
// keys are kept by tbl_write). 0, or non-zero after reporting.
int tbl_store_numbers(const int32_t* records, const double* values, int32_t n, int field);

// A number that a bulk store left out because its text does not fit its
// field (dBASE would store asterisks, which read back as 0): row `row` of
// the store, field `fields[field]`. The record of that row keeps what it
// holds on disk.
struct UnfitNumber {
  int32_t row = 0;
  int field = 0;
  double value = 0;
};

// The common rules of the two stores below: records are written only where
// their bytes change, each run of consecutive changed records with one
// positioned write of whole records (never an append: every record lies
// within the table); the header's date becomes today's before the first
// write; the read-ahead block keeps what was written; the record buffer and
// the position stay. A table ordered by an open index is refused. Each
// returns 0, or non-zero after reporting; a failed write may have written
// some of the runs, and the same store repeated completes them (the stores
// can be retried as they are). `written` (when given) receives how many
// records were written, `unfit` the numbers left out.

// Records first..first+n-1 of the selected table made of blanks (no deletion
// mark, other fields blank, as a record built in a blank buffer) and the
// numbers rows[i * nfields + f] in fields fields[f].
int tbl_store_rows(int32_t first, int32_t n, const int* fields, int nfields, const double* rows,
                   int32_t* written = nullptr, std::vector<UnfitNumber>* unfit = nullptr);

// Records records[0..n) (ascending, within the table) of the selected table
// with the numbers rows[i * nfields + f] in fields fields[f]; every other
// byte of a record stays as it is on disk.
int tbl_store_fields_at(const int32_t* records, int32_t n, const int* fields, int nfields, const double* rows,
                        int32_t* written = nullptr, std::vector<UnfitNumber>* unfit = nullptr);
