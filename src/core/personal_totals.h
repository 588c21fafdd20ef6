// The personal file's totals: how many copies its lines hold and what they
// are worth, as the collection summary shows them beside the sets. The
// editor stores them when it is left, Update All Data Files when it runs, and
// talhnd-import after adding lines; all three sum them here, so that they
// never disagree about which lines count or how a value is read.
#pragma once

#include <cstdint>

struct PersonalTotals {
  int64_t cards = 0;  // QUANTITY summed
  int64_t cents = 0;  // TOT_VALUE summed in whole cents, exactly
  bool operator==(const PersonalTotals&) const = default;
};

// Sums the selected personal file. Every record is visited by its number,
// whatever index orders the table, so that a stale or damaged index neither
// drops nor repeats a line. A line marked for deletion counts nowhere: it is
// on its way out of the file (the editor's pack removes it, and a visit that
// ended without its pack leaves it behind). A record that cannot be read is
// passed over and the rest still counted. Quantities are read as whole
// numbers held within 32 bits (a foreign file's wide field cannot overflow
// the sum); values go through cents_of_text, so that "7.50" is 750 cents
// whatever binary floating point makes of it.
PersonalTotals add_up_personal_file();

// Stores `sum` in record 1 of the totals file on the data drive
// (HPERSON.TOT for hockey): the file is waited for and must open (else the
// run ends), a number that does not fit or a missing field is shown and
// nothing is written, and a failed write is retried until it succeeds. A
// totals file without a record 1 is told so and gains none. The file is
// closed again.
void store_personal_totals(const PersonalTotals& sum);
