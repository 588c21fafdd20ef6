/*
 * Uses the open table's record count, so the quantity table must be open first; records map
 * through the old football mapping only when that layout is found.
 */
#include "tools/export/quantity_layout.h"

#include "editions/edition.h"
#include "editions/football_quantity_layout.h"
#include "platform/table/table.h"

QuantityLayout quantity_layout(const Edition& ed, bool complete_sets) {
  QuantityLayout layout;
  layout.old_football = has_old_football_layout(ed.number, complete_sets, tbl_reccount());
  return layout;
}

int64_t stored_quantity_record(const QuantityLayout& layout, int64_t recno) {
  return layout.old_football ? football_old_record(recno) : recno;
}
