// A whole sample program directory in memory: what the generator writes.
//
// Record numbers are 1-based as the tables number them. Building is separate
// from writing so that the layout rules can be checked without files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editions/edition.h"
#include "tools/sample/sample_sources.h"

struct SampleSegment {
  char letter = ' ';     // value-file letter; blank when unused
  int32_t beg = 0;       // first value record
  int32_t beg_card = 0;  // first quantity record
  int32_t count = 0;
};

struct SampleSet {
  std::string name;
  int first_card = 1;
  std::array<SampleSegment, 3> seg{};
  int year = 0;
  std::string maker;
  int64_t total_value = 0;  // cents
  int64_t total_cards = 0;
  int32_t cards() const { return seg[0].count + seg[1].count + seg[2].count; }
};

struct SampleName {
  std::string first, last, scardno;  // scardno blank for a player
  bool dup = false;
  int32_t set1 = 0, set2 = 0;
};

struct SampleValue {
  int32_t player = 0;
  int64_t base = 0;
  int32_t old_player = 0;
};

// Copies per condition, good to mint; a record of zeros is written blank.
using SampleCounts = std::array<int, 5>;

// A personal-file line is written as the source gives it.
using SamplePersonal = SourcePersonal;

struct SampleEdition;

// The cards of the regular sets, produced set by set: the writer streams the
// value and quantity tables from here, so that a hundredfold catalogue (1.5
// million cards) is written without being held.
struct SampleCards {
  size_t source_sets = 0;
  // Name record and base value of each card of each source set; catalogue
  // record r repeats source set r % source_sets.
  std::vector<std::vector<SampleValue>> of_source_set;
  // The demo collection: counts by quantity record (a dozen sets only).
  std::map<int64_t, SampleCounts> held;
  // The dense collection: a share of every regular set's cards, drawn for
  // each set from a generator seeded by its catalogue record.
  bool dense = false;

  // The counts of catalogue record r's cards (a regular set), segment after
  // segment, into `out` (resized to the set's cards).
  void counts_of(const SampleEdition& e, size_t r, std::vector<SampleCounts>* out) const;
  // Catalogue record r's cards of segment k as its value table holds them.
  void values_of(const SampleEdition& e, size_t r, size_t k, std::vector<SampleValue>* out) const;
};

struct SampleEdition {
  const Edition* edition = nullptr;
  std::vector<SampleSet> catalog;  // regular sets, then the complete-sets entry
  // The value and quantity tables of the regular sets, filled only when the
  // options ask for them in memory (the writer reads `cards`).
  std::vector<std::vector<SampleValue>> values;  // value tables "1", "2", "3"
  std::vector<SampleCounts> quantities;
  std::shared_ptr<const SampleCards> cards;
  std::vector<int64_t> value_records;  // records of value tables "1", "2", "3"
  int64_t quantity_records = 0;        // of the regular quantity table, new layout
  std::vector<SampleValue> complete_values;
  std::vector<SampleCounts> complete_quantities;
  std::vector<SampleName> players;  // players, then the records that are not players
  std::vector<SampleName> set_names;
  std::vector<SampleName> stars;  // 20 rising, 20 falling
  std::vector<SamplePersonal> personal;
  int64_t personal_cents = 0, personal_cards = 0;
  SourceSettings settings;
  int32_t work_set = 0;  // catalogue record of the current work file
  // The regular quantity table is written without the football edition's
  // gained runs (football_layout.h); `quantities` is always the new layout.
  bool old_football_layout = false;
  // CARDSSIZE: the length the program pads the regular quantity table to;
  // 0 when it is the table's own length.
  int64_t cardssize = 0;
};

struct SampleOptions {
  int scale = 1;      // copies of the catalogue
  bool demo = false;  // fill a collection
  // With demo: a fixed share (one card in three) of every regular set's
  // cards held, instead of a dozen sets, for measurements on a collector who
  // owns cards in every set.
  bool dense = false;
  // The regular value and quantity tables laid out in memory as well (for
  // tests that look at them); the generator program leaves them out.
  bool tables_in_memory = true;
};

// The largest scale whose shifted set years still fit four digits.
constexpr int kMaxSampleScale = 160;

// Builds the edition from its sources. False and a message when the sources
// cannot give a sound directory (a player without cards, a name too long...).
bool build_sample(const SampleSources& src, const Edition& ed, const SampleOptions& opt, SampleEdition* out,
                  std::string* error);

// The value of one copy in condition k (0 good .. 4 mint): base times the
// condition's factor in hundredths, rounded to a whole cent, an exact half up.
int64_t sample_copy_value(int64_t base, int condition);
