// Upkeep of the quantity tables: the complete-sets rebuild after a value
// update, and the padding (and the football edition's one-time change of
// layout) of a quantity table just opened.
#pragma once

#include <cstdint>

#include "core/quantity_slots.h"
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

// The length fix_quantity_file pads a quantity table of `current` records
// to: the configured CARDSSIZE (CARDCSIZE for the complete sets). A length
// that is not a positive number pads nothing. A length more than twice what
// the value tables and the table itself hold (one quantity record per card),
// and 10,000 records more, is taken for a damaged setting: nothing is padded, and the collector is
// told once, so that one bad number cannot fill the disk with blank records.
int32_t quantity_padding(bool complete_sets, int32_t current, const Edition& ed = current_edition());
// The same rule on numbers already read; sets *damaged when the length was
// refused as such.
int32_t padded_length(double configured, int64_t value_cards, int32_t current, bool* damaged = nullptr);

// The work file is the complete-sets entry: its VALFILE1 begins with "C".
bool work_file_is_complete_sets();

// Appends blank records to the selected table until it holds `last` records.
void append_blank_records(int32_t last);
