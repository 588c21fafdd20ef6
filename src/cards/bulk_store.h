// Bulk stores of numbers (many records of the selected table in few writes)
// with the same care as a single record's write: a failure is shown and the
// store repeated until it succeeds, and a number that does not fit its field
// is shown and its record left as it was.
#pragma once

#include <functional>
#include <vector>

#include "platform/table/dbf_bulk_write.h"

// Runs `store` (tbl_store_rows or tbl_store_fields_at on the selected
// table, which may be repeated after a failure: what it wrote already it
// finds right and leaves) until it returns 0, showing why after every
// failure as write_with_retry does. Then shows each number it left out
// ("HKCARDS.DBF: 12.00 does not fit the field GOOD; nothing was written.")
// and returns them, so that the caller counts their records as not written.
std::vector<UnfitNumber> store_with_retry(const std::function<int(std::vector<UnfitNumber>* unfit)>& store,
                                          const int* fields);
