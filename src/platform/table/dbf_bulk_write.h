// Storing one numeric field of many records in few large writes: a price list
// of a hundred thousand lines changes as many value records, which one
// positioned write each would make a hundred thousand system calls.
#pragma once

#include <cstdint>

// Stores values[i] into numeric field `field` of record records[i] of the
// selected table, for i in 0..n-1; the records ascend and lie within the
// table. The rest of each record stays as it is on disk, and the header's
// date becomes today's as for any write; the record buffer and the position
// are left as they were. A table ordered by an open index is refused (its
// keys are kept by tbl_write). 0, or non-zero after reporting.
int tbl_store_numbers(const int32_t* records, const double* values, int32_t n, int field);
