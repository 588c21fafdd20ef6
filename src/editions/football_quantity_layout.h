// The football edition's regular quantity table from before its catalogue
// gained two runs of cards: eleven cards in front of old record 18496 and 38
// in front of old record 21645. The program inserts the missing (blank)
// records once, when it opens a table of an old length; anything that reads
// such a table without changing it maps its records the same way, so that it
// shows what the program will show. One mapping, used by the program's change
// of layout, the export and the sample generator.
#pragma once

#include <cstdint>

struct FootballGainedRun {
  int32_t first, last;  // record numbers of the new layout
};
inline constexpr FootballGainedRun kFootballGainedRuns[2] = {{18496, 18506}, {21656, 21693}};
inline constexpr int32_t kFootballGained = 11 + 38;
// Lengths of an old table: the program changes the layout of these only.
inline constexpr int32_t kFootballOldShortest = 18496;
inline constexpr int32_t kFootballOldLongest = 25134;

// Whether the program changes the layout of a quantity table of `records`
// records when it opens it: only the football edition's table of the regular
// sets (never the complete sets'), and only at an old length. Decided by the
// table itself, whatever the current work file is.
constexpr bool has_old_football_layout(int edition, bool complete_sets, int64_t records) {
  return edition == 2 && !complete_sets && records >= kFootballOldShortest && records <= kFootballOldLongest;
}

// A record of the new layout that the old table lacks: the program inserts it blank.
constexpr bool in_football_gained_run(int64_t recno) {
  for (const FootballGainedRun& g : kFootballGainedRuns)
    if (recno >= g.first && recno <= g.last) return true;
  return false;
}

// The new record number of old record `old_record`: unchanged in front of the
// first run, moved past every run inserted in front of it.
constexpr int64_t football_new_record(int64_t old_record) {
  int64_t recno = old_record;
  for (const FootballGainedRun& g : kFootballGainedRuns)
    if (recno >= g.first) recno += g.last - g.first + 1;
  return recno;
}

// The old record that holds new record `new_record`'s counts, or 0 for a
// record of a gained run (blank in the new layout).
constexpr int64_t football_old_record(int64_t new_record) {
  if (in_football_gained_run(new_record)) return 0;
  int64_t recno = new_record;
  for (const FootballGainedRun& g : kFootballGainedRuns)
    if (new_record > g.last) recno -= g.last - g.first + 1;
  return recno;
}

static_assert(football_new_record(18495) == 18495 && football_new_record(18496) == 18507 &&
              football_new_record(21644) == 21655 && football_new_record(21645) == 21694);
static_assert(football_old_record(18507) == 18496 && football_old_record(21694) == 21645 &&
              football_old_record(18496) == 0 && football_old_record(21693) == 0);
