// How the export reads a quantity table: as the program will see it once it
// has opened it. The program changes an old football table's layout on its
// first opening; the export only reads, so it maps the old table's records
// in memory the same way (the program's own mapping) and never shows one
// card's counts for another's.
#pragma once

#include <cstdint>

struct Edition;

struct QuantityLayout {
  bool old_football = false;  // still in the layout the program will change
};

// The layout of the selected quantity table: the complete sets' table or the
// regular sets' of edition `ed`.
QuantityLayout quantity_layout(const Edition& ed, bool complete_sets);

// The record of that table that holds the counts the program shows at record
// `recno` of the layout the catalogue describes; 0 where the program shows a
// blank record it inserts. Records past the table's end are blank as well
// (the program pads the table); the caller checks that bound.
int64_t stored_quantity_record(const QuantityLayout& layout, int64_t recno);
