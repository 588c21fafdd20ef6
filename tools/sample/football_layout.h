// The football edition's quantity table before its catalogue gained two runs
// of cards (the mapping itself is the program's, cards/football_quantity_layout.h).
// A football program opening a table of an old length inserts the missing
// records once; the sample ships such a table so that the change runs on it,
// and the checker reads it the way the program will see it.
#pragma once

#include <cstdint>
#include <vector>

#include "editions/football_quantity_layout.h"
#include "tools/sample/sample_edition.h"

using GainedRun = FootballGainedRun;

// CARDSSIZE of a sample shipped in the old layout. The program pads the table
// to CARDSSIZE right after the change; a length still within the old ones
// would make the next opening shift the records a second time.
inline constexpr int32_t kFootballCardsSize = 25200;
static_assert(kFootballCardsSize > kFootballOldLongest);

// Whether a new-layout table of `records` records ships in the old layout:
// it must reach past the second run, and its old length must be one the
// program recognises.
inline bool ships_old_football_layout(int edition, int64_t records) {
  return edition == 2 && records > kFootballGainedRuns[1].last &&
         records - kFootballGained <= kFootballOldLongest;
}

// A new-layout table whose length the program would take for an old one
// although it is not: neither layout is sound.
inline bool ambiguous_football_length(int edition, int64_t records) {
  return edition == 2 && records >= kFootballOldShortest && records <= kFootballGainedRuns[1].last;
}

inline bool in_gained_run(int64_t recno) { return in_football_gained_run(recno); }

// The new layout with the gained runs left out: what the old table held.
template <typename Row>
std::vector<Row> to_old_football_layout(const std::vector<Row>& rows) {
  std::vector<Row> old;
  old.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (!in_gained_run(static_cast<int64_t>(i) + 1)) old.push_back(rows[i]);
  return old;
}

// An old table with blank rows where the gained runs go: the new layout.
template <typename Row>
std::vector<Row> to_new_football_layout(const std::vector<Row>& old, const Row& blank) {
  std::vector<Row> rows;
  rows.reserve(old.size() + kFootballGained);
  for (const Row& r : old) {
    while (in_gained_run(static_cast<int64_t>(rows.size()) + 1)) rows.push_back(blank);
    rows.push_back(r);
  }
  return rows;
}
