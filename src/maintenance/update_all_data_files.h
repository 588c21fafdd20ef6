// Update All Data Files: after a value update has replaced the shipped value
// tables and catalogue, every stored total is recomputed from the collector's
// counts and the new values.
#pragma once

#include <cstdint>
#include <string>

// The main-menu screen. Totals the personal file (unmarked lines) into its
// totals record, then walks the catalogue on the data drive in record order:
// each set's counts are read from its quantity table segment by segment, and
// where the set holds copies the base values of the cards held are read and
// TOTALVALUE and TOTALCARDS stored (the record is written only when they
// change). The complete-sets entry is preceded by the
// complete-sets rebuild. The work file that was current before is restored at
// the end, and the main header drawn again; no table stays open.
//
// Each quantity table is opened (and padded) once for the whole walk and each
// value table once, so the cost is one pass over the catalogue and the
// quantity tables, and memory does not grow with the catalogue.
void update_all_data_files();

// What the last run did, for the benchmark and the tests.
struct UpdateRun {
  int64_t sets = 0;              // catalogue records walked
  int64_t sets_rewritten = 0;    // sets whose totals were stored: written, or already right
  int64_t records_written = 0;   // catalogue records written (totals that changed)
  int64_t quantity_records = 0;  // quantity records read
  int64_t value_records = 0;     // value records read
  int64_t progress_draws = 0;    // times the progress window was redrawn
  int64_t sets_refused = 0;      // sets left unchanged because they cannot be read safely
  std::string first_refused;     // the first of them, for the message
};
extern UpdateRun update_run;
