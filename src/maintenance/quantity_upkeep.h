// Upkeep of the quantity tables: the complete-sets rebuild after a value
// update, and the padding (and the football edition's one-time change of
// layout) of a quantity table just opened.
#pragma once

#include <cstdint>

#include "editions/edition.h"

// Carries the counts of every owned complete set from HKCARDC.OLD (its
// numbering in HKVALC.OLD) to the record of the same set in HKCARDC.DBF
// (through PLAYER or OLDPLAYER of HKVALC.DBF), then deletes both old files.
// The value tables are read in the program directory, the quantity tables on
// the data drive. Does nothing unless both old files are there. Expects the
// caller's progress window to be open; leaves no table open and none selected
// by it. Returns how many owned old sets found no record in the new numbering
// (their counts are dropped; the progress line says so).
int rebuild_complete_sets(const Edition& ed = current_edition());

// Works on the quantity table the caller has just opened and recorded in
// quantity_slots; `complete_sets` says which table that is (the complete
// sets' or the regular sets'), whatever the current work file: the player
// reports open the regular table while the work file may be the complete
// sets. In the football edition a regular quantity table of the old length
// first gets its blank records inserted where the catalogue grew, then the
// table is padded with blank records to the length the edition configuration
// requires for it (CARDCSIZE for the complete sets, else CARDSSIZE). Leaves
// that table open, selected and positioned on its last record.
void fix_quantity_file(bool complete_sets, const Edition& ed = current_edition());

// The work file is the complete-sets entry: its VALFILE1 begins with "C".
bool work_file_is_complete_sets();

// Appends blank records to the selected table until it holds `last` records.
void append_blank_records(int32_t last);
