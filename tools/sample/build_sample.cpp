// Lays out a sample edition: which names each set's cards carry, where each
// segment lies in the value and quantity tables, the base values, the name
// table with its set ranges and, on request, a collection with its totals.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "editions/data_files.h"
#include "tools/sample/football_layout.h"
#include "tools/sample/sample_edition.h"

namespace {

// Percent of the base value that one copy is worth in each of the five conditions, indexed like
// the five quantity columns; sample_copy_value multiplies by it, so a base of 100 cents gives 18
// cents at index 0 and 235 at index 4.
constexpr int kFactors[5] = {18, 71, 107, 209, 235};
// Copy c of the catalogue moves every set's year by 50 times c, so with a scale of 2 a 1991 set
// appears again as 2041.
constexpr int kYearShift = 50;  // years between two copies of the catalogue

// A small deterministic generator: the same arguments give the same directory.
struct Rng {
  // The whole sequence follows from the seed given in braces, which is why every caller seeds from
  // a set or record index.
  uint64_t state;
  // The SplitMix64 steps: the state moves by a fixed odd increment on each call and the result is
  // a mixed copy of it, so the output depends only on the seed and the number of earlier calls.
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Reduces a 64-bit draw modulo n, giving 0 to n-1; n must be at least 1, since zero would divide
  // by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

std::string season(int year) {
  char text[16];
  // Takes the year and the last two digits of the next one, so 1991 gives "1991-92" and 1999 gives
  // "1999-00".
  std::snprintf(text, sizeof text, "%d-%02d", year, (year + 1) % 100);
  return text;
}

// How a set's year reads in its name: baseball and football cards carry the
// year of their season ("1991 Topps"), hockey and basketball cards the season
// across two years ("1991-92 Upper Deck").
std::string set_year(const Edition& ed, int year) {
  return ed.number == 1 || ed.number == 2 ? std::to_string(year) : season(year);
}

// Upper-cases ASCII letters and pads with blanks to at least width, never cutting; with fixed
// widths a joined key compares the last name first, and a blank sorts before any letter, so "LEE"
// comes before "LEEDS".
std::string sort_key(const std::string& text, size_t width) {
  std::string key = text;
  for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  key.resize(std::max(width, key.size()), ' ');
  return key;
}

// What the program shows for a card carrying this name record.
std::string display_name(const std::string& scardno, const std::string& first, const std::string& last) {
  // A SCARDNO padded to four characters becomes a prefix plus one blank unless it is all blank or
  // begins with X; SCARDNO "12" with Joe Smith gives "12   Joe Smith".
  std::string prefix = scardno;
  prefix.resize(4, ' ');
  std::string name;
  size_t p = prefix.find_first_not_of(' ');
  if (p != std::string::npos && prefix[0] != 'X') name = prefix + " ";
  name += first + " " + last;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Rounds half up for values that are not negative: percent(250, 33) is (8250 + 50) / 100 = 83.
int64_t percent(int64_t value, int pct) { return (value * pct + 50) / 100; }

// Player cards point into Layout::players, Other cards into SampleSources::others, and Dup cards
// into Layout::dup_players, which in turn names the player.
enum class Kind { Player, Other, Dup };
struct CardRef {
  Kind kind;
  int index;  // into the sorted players, the others, or the duplicate records
};

// Built by sort_players and lay_out_cards and read by every later step; set_cards[b][pos] is card
// pos of source set b, with the player cards first and the extra cards after them.
struct Layout {
  std::vector<SourcePlayer> players;            // sorted by last name
  std::vector<int> dup_players;                 // indexes of players with a second record
  std::vector<std::vector<CardRef>> set_cards;  // per source set
  // Earliest season in which each sorted player has a Player card; it stays 0 while none is found,
  // which lay_out_cards rejects.
  std::vector<int> rookie_year;
  int first_season = 0;  // of the earliest set
};

// Stores the reason and always returns false, so a check can end with return fail(...).
bool fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

bool sort_players(const SampleSources& src, Layout* lay, std::string* error) {
  lay->players = src.players;
  // Stable sort on the upper-cased last name padded to 20, then the first name padded to 15, so
  // players with equal keys keep the order of the source list.
  std::stable_sort(lay->players.begin(), lay->players.end(),
                   [](const SourcePlayer& a, const SourcePlayer& b) {
                     std::string ka = sort_key(a.last, 20) + sort_key(a.first, 15);
                     std::string kb = sort_key(b.last, 20) + sort_key(b.first, 15);
                     return ka < kb;
                   });
  std::set<std::string> seen;
  for (size_t i = 0; i < lay->players.size(); ++i) {
    const SourcePlayer& p = lay->players[i];
    std::string name = p.first + " " + p.last;
    // Two players of one name would merge in the player report.
    if (!seen.insert(name).second) return fail(error, "two players named " + name);
    // A player with a second record loses five characters, because that record's SCARDNO shows as
    // a four-character prefix and a blank.
    size_t limit = p.dup ? kDisplayNameLimit - 5 : kDisplayNameLimit;
    if (name.size() > limit) return fail(error, "name too long for a card: " + name);
    if (p.first.size() > 15 || p.last.size() > 20) return fail(error, "name too wide for the table: " + name);
    // These indexes refer to the sorted list and stay in name order; the d-th entry later becomes
    // the d-th second name record.
    if (p.dup) lay->dup_players.push_back(static_cast<int>(i));
  }
  return true;
}

// Card count of a set: the sum of its segments.
int set_size(const SourceSet& s) {
  int n = 0;
  for (int c : s.segments) n += c;
  return n;
}

// The set that carries a player's second card: the largest of his seasons.
int dup_set_of(const SampleSources& src, const SourcePlayer& p) {
  // Only sets whose year lies within the player's from..to count; the >= lets a later set of equal
  // size win, and -1 is returned when no set falls in his years.
  int best = -1;
  for (size_t b = 0; b < src.sets.size(); ++b) {
    const SourceSet& s = src.sets[b];
    if (s.year < p.from || s.year > p.to) continue;
    if (best < 0 || set_size(s) >= set_size(src.sets[static_cast<size_t>(best)])) best = static_cast<int>(b);
  }
  return best;
}

std::vector<CardRef> others_of(const SampleSources& src, const std::string& kind, int year, int limit) {
  std::vector<CardRef> refs;
  // Scans the others in source order and stops at limit, so the checklists used are the first ones
  // listed for the year.
  for (size_t i = 0; i < src.others.size() && static_cast<int>(refs.size()) < limit; ++i) {
    const SourceOther& o = src.others[i];
    if (o.kind == kind && o.from <= year && year <= o.to) refs.push_back({Kind::Other, static_cast<int>(i)});
  }
  return refs;
}

// Cards of one set: a shuffled run of the season's players, more cards of the
// best of them when the set is larger than the season's roster, then the
// league leaders, specials, second cards, team cards and checklists.
bool lay_out_set(const SampleSources& src, Layout* lay, size_t b, std::string* error) {
  const SourceSet& s = src.sets[b];
  int n = set_size(s);
  std::vector<CardRef> tail;
  auto add = [&](const std::vector<CardRef>& refs) { tail.insert(tail.end(), refs.begin(), refs.end()); };
  // Large enough to put no cap on the others taken.
  const int all = 1 << 30;
  // Extra cards by set size: team cards from 120 cards, leaders from 200, specials from 250 and
  // checklists from 100. Team cards are gathered first but appended after the second cards, so the
  // tail runs leaders, specials, second cards, teams, checklists.
  std::vector<CardRef> teams = n >= 120 ? others_of(src, "team", s.year, all) : std::vector<CardRef>{};
  add(n >= 200 ? others_of(src, "leader", s.year, all) : std::vector<CardRef>{});
  add(n >= 250 ? others_of(src, "special", s.year, all) : std::vector<CardRef>{});
  for (size_t d = 0; d < lay->dup_players.size(); ++d) {
    const SourcePlayer& p = lay->players[static_cast<size_t>(lay->dup_players[d])];
    if (dup_set_of(src, p) == static_cast<int>(b)) tail.push_back({Kind::Dup, static_cast<int>(d)});
  }
  add(teams);
  // One checklist per 132 cards, rounded up: 100 cards take 1, 264 take 2 and 265 take 3.
  if (n >= 100) add(others_of(src, "checklist", s.year, (n + 131) / 132));

  // Room is what the tail leaves for player cards; a tail longer than the set fails.
  int room = n - static_cast<int>(tail.size());
  if (room < 0)
    return fail(error, "set " + s.label + " " + std::to_string(s.year) + " is too small for its extra cards");
  std::vector<int> active;
  for (size_t i = 0; i < lay->players.size(); ++i) {
    const SourcePlayer& p = lay->players[i];
    if (p.from <= s.year && s.year <= p.to) active.push_back(static_cast<int>(i));
  }
  // An empty season with room would leave best empty, and the modulo below would then divide by
  // zero.
  if (active.empty() && room > 0) return fail(error, "no players for the season " + season(s.year));
  // The seed depends only on the set's index, so every run gives the same order.
  Rng rng{0x5EED0000ull + b * 7919u};
  // Fisher–Yates shuffle of the season's players.
  for (size_t i = active.size(); i > 1; --i)
    std::swap(active[i - 1], active[static_cast<size_t>(rng.below(static_cast<int>(i)))]);

  std::vector<int> best = active;
  // Highest tier first; the stable sort keeps the shuffled order among equal tiers.
  std::stable_sort(best.begin(), best.end(), [&](int x, int y) {
    return lay->players[static_cast<size_t>(x)].tier > lay->players[static_cast<size_t>(y)].tier;
  });
  std::vector<CardRef> cards;
  // Each active player gets one card in shuffled order, and further positions cycle through best:
  // with 7 active players and a room of 10, positions 7, 8 and 9 take best[0], best[1] and
  // best[2]. When the room is smaller than the active count, the last shuffled players get no card
  // in this set.
  for (int k = 0; k < room; ++k) {
    int who = k < static_cast<int>(active.size())
                  ? active[static_cast<size_t>(k)]
                  : best[static_cast<size_t>(k - static_cast<int>(active.size())) % best.size()];
    cards.push_back({Kind::Player, who});
  }
  cards.insert(cards.end(), tail.begin(), tail.end());
  lay->set_cards[b] = std::move(cards);
  return true;
}

bool lay_out_cards(const SampleSources& src, Layout* lay, std::string* error) {
  // Every slot must exist before lay_out_set fills them by index.
  lay->set_cards.assign(src.sets.size(), {});
  for (size_t b = 0; b < src.sets.size(); ++b) {
    if (!lay_out_set(src, lay, b, error)) return false;
  }
  lay->rookie_year.assign(lay->players.size(), 0);
  // first_season is the earliest year of all sets, whatever their order in the source.
  lay->first_season = src.sets.front().year;
  for (const SourceSet& s : src.sets) lay->first_season = std::min(lay->first_season, s.year);
  // Only Player cards set a rookie year; a second (Dup) card never does.
  for (size_t b = 0; b < src.sets.size(); ++b) {
    for (const CardRef& c : lay->set_cards[b]) {
      if (c.kind != Kind::Player) continue;
      int& y = lay->rookie_year[static_cast<size_t>(c.index)];
      if (y == 0 || src.sets[b].year < y) y = src.sets[b].year;
    }
  }
  // A player whom the shuffles left out of every set of his seasons fails here.
  for (size_t i = 0; i < lay->players.size(); ++i) {
    if (lay->rookie_year[i] == 0)
      return fail(error,
                  "player " + lay->players[i].first + " " + lay->players[i].last + " has no card in any set");
  }
  return true;
}

// Base value in cents of card pos of set b: the era's cents, then the tier, rookie or kind
// percent, the maker's percent and the spread, with each step rounded by percent. The result is
// never below 1 cent, and the only failure is a season outside every era.
bool card_value(const SampleSources& src, const Layout& lay, size_t b, size_t pos, int64_t* out,
                std::string* error) {
  const SourceSet& s = src.sets[b];
  const ValueRules& r = src.values;
  // -1 marks a season without an era; if eras overlap, the last matching one wins, since the loop
  // does not stop.
  int64_t v = -1;
  for (const ValueRules::Era& e : r.eras) {
    if (e.from <= s.year && s.year <= e.to) v = e.cents;
  }
  if (v < 0) return fail(error, "no era value for the season " + season(s.year));
  const CardRef& c = lay.set_cards[b][pos];
  // A tier not listed in tier_percent keeps the full value.
  auto tier = [&](int t) {
    auto it = r.tier_percent.find(t);
    return it == r.tier_percent.end() ? 100 : it->second;
  };
  if (c.kind == Kind::Player) {
    const SourcePlayer& p = lay.players[static_cast<size_t>(c.index)];
    v = percent(v, tier(p.tier));
    // A player whose career began before the catalogue's first season has no
    // rookie card in it.
    int rookie = lay.rookie_year[static_cast<size_t>(c.index)];
    if (rookie == s.year && p.from > lay.first_season) v = percent(v, r.rookie_percent);
  } else if (c.kind == Kind::Dup) {
    // A second card is valued by its player's tier alone, with no rookie change.
    v = percent(v,
                tier(lay.players[static_cast<size_t>(lay.dup_players[static_cast<size_t>(c.index)])].tier));
  } else {
    // Kinds not listed in kind_percent keep their value.
    auto it = r.kind_percent.find(src.others[static_cast<size_t>(c.index)].kind);
    if (it != r.kind_percent.end()) v = percent(v, it->second);
  }
  auto maker = r.maker_percent.find(s.maker);
  if (maker != r.maker_percent.end()) v = percent(v, maker->second);
  // The spread multiplies by a repeatable percent from 100 - spread to 100 + spread, seeded by set
  // and position: a spread of 10 gives 90 to 110.
  if (r.spread_percent > 0) {
    Rng rng{b * 1000003u + pos};
    v = percent(v, 100 - r.spread_percent + rng.below(2 * r.spread_percent + 1));
  }
  *out = std::max<int64_t>(v, 1);
  return true;
}

// Name-table record numbers, 1-based, in the order build_names writes them: sorted players, then
// the others, then the second records. With 300 players and 40 others, Dup index 2 is record 343.
int32_t name_record(const Layout& lay, const SampleSources& src, const CardRef& c) {
  int32_t players = static_cast<int32_t>(lay.players.size());
  int32_t others = static_cast<int32_t>(src.others.size());
  switch (c.kind) {
    case Kind::Player: return c.index + 1;
    case Kind::Other: return players + c.index + 1;
    case Kind::Dup: return players + others + c.index + 1;
  }
  return 0;
}

// Position of a card within its set (1-based), which a second record's SCARDNO holds.
int dup_position(const Layout& lay, size_t b, int dup) {
  const std::vector<CardRef>& cards = lay.set_cards[b];
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i].kind == Kind::Dup && cards[i].index == dup) return static_cast<int>(i) + 1;
  }
  // 0 when the set holds no such card, which build_names rejects.
  return 0;
}

bool build_names(const SampleSources& src, const Layout& lay, SampleEdition* out, std::string* error) {
  // This order must match name_record exactly, since value records store these record numbers.
  for (const SourcePlayer& p : lay.players) out->players.push_back({p.first, p.last, "", p.dup, 0, 0});
  for (const SourceOther& o : src.others) {
    std::string shown = display_name(o.scardno, o.first, o.last);
    // An other's SCARDNO must fit the four-character prefix.
    if (shown.size() > static_cast<size_t>(kDisplayNameLimit) || o.scardno.size() > 4)
      return fail(error, "name too long for a card: " + shown);
    out->players.push_back({o.first, o.last, o.scardno, false, 0, 0});
  }
  for (size_t d = 0; d < lay.dup_players.size(); ++d) {
    const SourcePlayer& p = lay.players[static_cast<size_t>(lay.dup_players[d])];
    int b = dup_set_of(src, p);
    int pos = b < 0 ? 0 : dup_position(lay, static_cast<size_t>(b), static_cast<int>(d));
    // A position must fit the four-character SCARDNO, so it must be 1 to 9999; 0 means that no set
    // or no card was found.
    if (pos <= 0 || pos > 9999)
      return fail(error, "no place for the second card of " + p.first + " " + p.last);
    out->players.push_back({p.first, p.last, std::to_string(pos), false, 0, 0});
  }
  return true;
}

void build_catalog(const SampleSources& src, const Layout& lay, const Edition& ed, int scale,
                   const std::vector<std::vector<int64_t>>& bases, SampleEdition* out, SampleCards* cards) {
  size_t base_sets = src.sets.size();
  // Records go copy by copy, each copy in source order, so catalogue record r (0-based) comes from
  // source set r % base_sets.
  for (int copy = 0; copy < scale; ++copy) {
    for (size_t b = 0; b < base_sets; ++b) {
      const SourceSet& s = src.sets[b];
      SampleSet set;
      set.year = s.year + kYearShift * copy;
      set.name = set_year(ed, set.year) + " " + s.label;
      set.maker = s.maker;
      set.first_card = s.first_card;
      for (size_t k = 0; k < s.segments.size(); ++k) set.seg[k].count = s.segments[k];
      out->catalog.push_back(set);
    }
  }
  // Quantities lie set after set; values segment 1 of every set first, then
  // the later series, as a value update appends them. So a set's segments are
  // apart in the value table and SETBEG differs from SETBEGCRD.
  int64_t quantities = 0;
  // Quantity records are numbered from 1 across the whole catalogue, segment after segment, with
  // no gaps.
  for (SampleSet& set : out->catalog) {
    for (SampleSegment& g : set.seg) {
      if (g.count == 0) continue;
      g.beg_card = static_cast<int32_t>(quantities) + 1;
      quantities += g.count;
    }
  }
  out->quantity_records = quantities;
  // A value table count below 1 is treated as 1.
  int tables = std::max(1, ed.value_tables);
  std::vector<int64_t>& sizes = out->value_records;
  sizes.assign(static_cast<size_t>(tables), 0);
  // Each table's share is the quantity count divided by the number of tables, rounded up. A
  // segment is never split, so a table moves on only after reaching its share, and the last table
  // takes the rest: with 1000 cards and 2 tables the share is 500, and table 1 may end above it.
  int64_t share = (quantities + tables - 1) / tables;
  size_t t = 0;
  for (size_t k = 0; k < 3; ++k) {
    for (SampleSet& set : out->catalog) {
      SampleSegment& g = set.seg[k];
      if (g.count == 0) continue;
      if (sizes[t] >= share && t + 1 < sizes.size()) ++t;
      // Tables are lettered '1', '2' and so on, and beg is 1-based within the table.
      g.letter = static_cast<char>('1' + t);
      g.beg = static_cast<int32_t>(sizes[t]) + 1;
      sizes[t] += g.count;
    }
  }
  cards->source_sets = base_sets;
  cards->of_source_set.assign(base_sets, {});
  // Values are kept only per source set; copies reuse them through r % source_sets.
  for (size_t b = 0; b < base_sets; ++b) {
    for (size_t pos = 0; pos < lay.set_cards[b].size(); ++pos)
      cards->of_source_set[b].push_back({name_record(lay, src, lay.set_cards[b][pos]), bases[b][pos], 0});
  }
}

// The complete-sets entry is the only one whose first segment names table C.
bool is_regular(const SampleSet& set) { return set.seg[0].letter != 'C'; }

// SET1 and SET2: the first and last catalogue record with a card of the name.
void set_ranges(const SampleCards& cards, SampleEdition* out) {
  for (size_t r = 0; r < out->catalog.size(); ++r) {
    const SampleSet& set = out->catalog[r];
    if (!is_regular(set)) continue;
    // A copy's cards are those of its source set.
    const std::vector<SampleValue>& of_set = cards.of_source_set[r % cards.source_sets];
    for (int32_t pos = 0; pos < set.cards(); ++pos) {
      SampleName& n = out->players[static_cast<size_t>(of_set[static_cast<size_t>(pos)].player - 1)];
      // Records are 1-based, and visiting them in order makes set2 the last one found.
      int32_t rec = static_cast<int32_t>(r) + 1;
      if (n.set1 == 0 || rec < n.set1) n.set1 = rec;
      if (rec > n.set2) n.set2 = rec;
    }
  }
}

bool build_complete_sets(const SampleSources& src, const Edition& ed,
                         const std::vector<std::vector<int64_t>>& bases, SampleEdition* out,
                         std::string* error) {
  for (size_t b = 0; b < src.sets.size(); ++b) {
    const SourceSet& s = src.sets[b];
    if (!s.complete) continue;
    int64_t sum = 0;
    for (int64_t v : bases[b]) sum += v;
    // Whole dollars: complete sets are priced as lots.
    int64_t base = std::max<int64_t>(100, (percent(sum, src.values.complete_percent) + 50) / 100 * 100);
    // The set-name record holds the year text as first name and the label as last name.
    SampleName name{set_year(ed, s.year), s.label, "", false, 0, 0};
    if (display_name("", name.first, name.last).size() > static_cast<size_t>(kDisplayNameLimit))
      return fail(error, "complete set name too long: " + s.label);
    out->set_names.push_back(name);
    // The 1-based number names the record in set_names and is also the index of this value record.
    int32_t number = static_cast<int32_t>(out->set_names.size());
    out->complete_values.push_back({number, base, number});
  }
  if (out->complete_values.empty()) return fail(error, "no complete sets listed");
  out->complete_quantities.assign(out->complete_values.size(), SampleCounts{});
  SampleSet entry;
  entry.name = src.settings.complete_name;
  entry.year = 9999;  // first in the newest-first order, last in the oldest-first one
  // Its single segment covers every complete-set record, starting at record 1 of both the C value
  // table and the complete quantities.
  entry.seg[0] = {'C', 1, 1, static_cast<int32_t>(out->complete_values.size())};
  out->catalog.push_back(entry);
  return true;
}

int pick_condition(Rng& rng) {
  // The weights add up to 100: a draw of 0-9 gives condition 0, 10-29 gives 1, 30-64 gives 2,
  // 65-89 gives 3 and 90-99 gives 4, so a draw of 50 gives 2.
  static const int weights[5] = {10, 20, 35, 25, 10};
  int r = rng.below(100);
  for (int k = 0; k < 5; ++k) {
    if (r < weights[k]) return k;
    r -= weights[k];
  }
  return 4;
}

// How many copies a card held has, in which conditions.
void draw_copies(Rng& rng, SampleCounts* q) {
  int kind = rng.below(100);
  // Of 100 cards, 75 get one copy, 20 get two and 5 get three or four; each copy draws its own
  // condition.
  int copies = kind < 75 ? 1 : kind < 95 ? 2 : 3 + rng.below(2);
  for (int c = 0; c < copies; ++c) ++(*q)[static_cast<size_t>(pick_condition(rng))];
}

// About a third of the cards of a dozen sets spread over the years (the work
// file among them), some in several copies, four complete sets and the
// personal-file lines. The dense collection holds a third of every regular
// set's cards instead of the dozen sets (SampleCards::counts_of).
void fill_collection(const SampleSources& src, bool dense, SampleCards* cards, SampleEdition* out) {
  // The fixed seed gives the same demo collection on every run.
  Rng rng{0xC011EC7ull};
  size_t base_sets = src.sets.size();
  std::vector<size_t> chosen;
  size_t want = std::min<size_t>(12, base_sets);
  // Spreads the picks over the source sets: with 48 sets they are records 0, 4, 8 and so on up to
  // 44.
  for (size_t k = 0; k < want; ++k) chosen.push_back((k * base_sets + base_sets / 24) / want);
  // This needs find_work_set to have run; the work set replaces the last pick when it is not among
  // them.
  size_t work = static_cast<size_t>(out->work_set - 1);
  if (std::find(chosen.begin(), chosen.end(), work) == chosen.end()) chosen.back() = work;
  cards->dense = dense;
  // A dense collection leaves held empty, and counts_of draws its counts from a seed per record
  // instead.
  for (size_t r : dense ? std::vector<size_t>{} : chosen) {
    for (const SampleSegment& g : out->catalog[r].seg) {
      for (int32_t i = 0; i < g.count; ++i) {
        // Each card is held with a chance of one in three; held is keyed by quantity record
        // number.
        if (rng.below(3) != 0) continue;
        draw_copies(rng, &cards->held[g.beg_card + i]);
      }
    }
  }
  // Complete sets 0, 5, 11 and 20, where they exist, get one copy in condition 4, and the first
  // one also gets a copy in condition 2; build_complete_sets makes sure at least one exists.
  const size_t owned[] = {0, 5, 11, 20};
  for (size_t k : owned) {
    if (k < out->complete_quantities.size()) out->complete_quantities[k][4] = 1;
  }
  out->complete_quantities[0][2] = 1;
  for (const SourcePersonal& p : src.personal) {
    out->personal.push_back(p);
    out->personal_cents += p.cents;
    out->personal_cards += p.quantity;
  }
}

void compute_totals(SampleEdition* out) {
  std::vector<SampleCounts> counts;
  for (size_t r = 0; r < out->catalog.size(); ++r) {
    SampleSet& set = out->catalog[r];
    set.total_value = 0;
    set.total_cards = 0;
    // Each copy adds sample_copy_value of the base for its condition.
    auto add = [&set](const SampleCounts& q, int64_t base) {
      for (int k = 0; k < 5; ++k) {
        set.total_cards += q[static_cast<size_t>(k)];
        set.total_value += q[static_cast<size_t>(k)] * sample_copy_value(base, k);
      }
    };
    // The complete-sets entry takes its counts and bases from the complete tables, whose beg_card
    // and beg are 1-based.
    if (!is_regular(set)) {
      const SampleSegment& g = set.seg[0];
      for (int32_t i = 0; i < g.count; ++i)
        add(out->complete_quantities[static_cast<size_t>(g.beg_card + i - 1)],
            out->complete_values[static_cast<size_t>(g.beg + i - 1)].base);
      continue;
    }
    // This needs out->cards to be set, which build_sample does before calling here.
    out->cards->counts_of(*out, r, &counts);
    const std::vector<SampleValue>& of_set = out->cards->of_source_set[r % out->cards->source_sets];
    for (size_t pos = 0; pos < counts.size(); ++pos) add(counts[pos], of_set[pos].base);
  }
}

// The regular tables in memory, from the cards set by set.
void lay_out_tables(SampleEdition* e) {
  std::vector<SampleCounts> counts;
  std::vector<SampleValue> values;
  e->quantities.assign(static_cast<size_t>(e->quantity_records), SampleCounts{});
  e->values.assign(e->value_records.size(), {});
  for (size_t t = 0; t < e->values.size(); ++t)
    e->values[t].reserve(static_cast<size_t>(e->value_records[t]));
  for (size_t r = 0; r < e->catalog.size(); ++r) {
    const SampleSet& set = e->catalog[r];
    if (!is_regular(set)) continue;
    e->cards->counts_of(*e, r, &counts);
    // pos runs across all three segments, matching the set's card order in counts_of.
    size_t pos = 0;
    for (const SampleSegment& g : set.seg)
      for (int32_t i = 0; i < g.count; ++i)
        e->quantities[static_cast<size_t>(g.beg_card + i - 1)] = counts[pos++];
  }
  // Appending segment 1 of every set, then segment 2, then segment 3 repeats build_catalog's
  // order, so each slice lands at its segment's beg.
  for (size_t k = 0; k < 3; ++k) {
    for (size_t r = 0; r < e->catalog.size(); ++r) {
      const SampleSegment& g = e->catalog[r].seg[k];
      if (g.count == 0 || !is_regular(e->catalog[r])) continue;
      e->cards->values_of(*e, r, k, &values);
      std::vector<SampleValue>& table = e->values[static_cast<size_t>(g.letter - '1')];
      table.insert(table.end(), values.begin(), values.end());
    }
  }
}

bool find_work_set(SampleEdition* out, std::string* error) {
  for (size_t r = 0; r < out->catalog.size(); ++r) {
    const SampleSet& set = out->catalog[r];
    // The lists may name it with the season ("1991-92 Topps") where the
    // edition names its sets by the year alone, as when one sport's lists
    // stand in for another's.
    const bool named = set.name == out->settings.work_file ||
                       (set.seg[0].letter != 'C' &&
                        season(set.year) + set.name.substr(set.name.find(' ')) == out->settings.work_file);
    // A 1991 set named "1991 Topps" also matches "1991-92 Topps". The first match wins, and it
    // must be regular and hold 100 cards or more; work_set is 1-based.
    if (named) {
      if (set.seg[0].letter == 'C' || set.cards() < 100)
        return fail(error, "the work file must be a regular set of 100 cards or more");
      out->work_set = static_cast<int32_t>(r) + 1;
      return true;
    }
  }
  return fail(error, "work file " + out->settings.work_file + " is not in the catalogue");
}

bool check_limits(const SampleEdition& out, std::string* error) {
  for (const SampleSet& set : out.catalog) {
    if (set.name.size() > static_cast<size_t>(kSetNameWidth))
      return fail(error, "set name too long: " + set.name);
    // A set must hold fewer cards than MAXCARDS, so equal counts fail.
    if (set.cards() >= out.settings.maxcards)
      return fail(error, set.name + " has " + std::to_string(set.cards()) + " cards, MAXCARDS is " +
                             std::to_string(out.settings.maxcards));
  }
  return true;
}

}  // namespace

// Base 100 in condition 4 gives (23500 + 50) / 100 = 235; base -10 in condition 0 gives -130,
// which is floored to -2.
int64_t sample_copy_value(int64_t base, int condition) {
  int64_t scaled = base * kFactors[condition] + 50;
  // Floor division, so that an exact half rounds upward for any sign.
  return scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100);
}

void SampleCards::counts_of(const SampleEdition& e, size_t r, std::vector<SampleCounts>* out) const {
  const SampleSet& set = e.catalog[r];
  out->assign(static_cast<size_t>(set.cards()), SampleCounts{});
  if (dense) {
    // Each catalogue record has its own seed, so the copies of one source set get different dense
    // counts.
    Rng rng{0xDE45E000ull + r * 0x2545F4914F6CDD1Dull};
    for (SampleCounts& q : *out)
      if (rng.below(3) == 0) draw_copies(rng, &q);
  }
  size_t pos = 0;
  for (const SampleSegment& g : set.seg) {
    if (g.count == 0) continue;
    const int64_t first = g.beg_card, end = first + g.count;
    if (!dense) {
      // Only held entries whose quantity record lies in [first, end) are copied, each at its
      // offset within the set.
      for (auto it = held.lower_bound(first); it != held.end() && it->first < end; ++it)
        (*out)[pos + static_cast<size_t>(it->first - first)] = it->second;
    }
    // Nobody owned the gained cards before the old table was written.
    if (e.old_football_layout) {
      for (int64_t q = first; q < end; ++q)
        if (in_gained_run(q)) (*out)[pos + static_cast<size_t>(q - first)] = SampleCounts{};
    }
    // pos continues across segments, so out holds the set's cards in card order.
    pos += static_cast<size_t>(g.count);
  }
}

void SampleCards::values_of(const SampleEdition& e, size_t r, size_t k, std::vector<SampleValue>* out) const {
  const SampleSet& set = e.catalog[r];
  size_t offset = 0;
  // A segment's values start after the cards of the earlier segments in the source set's list.
  for (size_t j = 0; j < k; ++j) offset += static_cast<size_t>(set.seg[j].count);
  const std::vector<SampleValue>& of_set = of_source_set[r % source_sets];
  const auto from = of_set.begin() + static_cast<std::ptrdiff_t>(offset);
  out->assign(from, from + set.seg[k].count);
}

bool build_sample(const SampleSources& src, const Edition& ed, const SampleOptions& opt, SampleEdition* out,
                  std::string* error) {
  if (opt.scale < 1 || opt.scale > kMaxSampleScale)
    return fail(error, "scale must be 1 to " + std::to_string(kMaxSampleScale));
  if (src.sets.empty() || src.players.empty()) return fail(error, "no sets or no players");
  SampleEdition e;
  e.edition = &ed;
  e.settings = src.settings;
  Layout lay;
  // sort_players must come before lay_out_cards, which reads the sorted players and dup_players.
  if (!sort_players(src, &lay, error) || !lay_out_cards(src, &lay, error)) return false;
  // bases[b][pos] follows set_cards[b][pos].
  std::vector<std::vector<int64_t>> bases(src.sets.size());
  for (size_t b = 0; b < src.sets.size(); ++b) {
    for (size_t pos = 0; pos < lay.set_cards[b].size(); ++pos) {
      int64_t v = 0;
      if (!card_value(src, lay, b, pos, &v, error)) return false;
      bases[b].push_back(v);
    }
  }
  if (!build_names(src, lay, &e, error)) return false;
  auto cards = std::make_shared<SampleCards>();
  build_catalog(src, lay, ed, opt.scale, bases, &e, cards.get());
  // set_ranges runs before the complete-sets entry exists; it would skip that entry anyway.
  set_ranges(*cards, &e);
  if (!build_complete_sets(src, ed, bases, &e, error)) return false;
  size_t rising = 0;
  for (const SourceStar& s : src.stars) rising += s.rising ? 1 : 0;
  // Exactly 40 stars are needed, 20 of them rising.
  if (rising != 20 || src.stars.size() != 40)
    return fail(error, "the stars list needs 20 rising and 20 falling");
  // The rising stars come first, then the falling ones, each group in source order.
  for (bool list : {true, false}) {
    for (const SourceStar& s : src.stars) {
      if (s.rising == list) e.stars.push_back({s.first, s.last, "", false, 0, 0});
    }
  }
  // find_work_set must come before fill_collection, which reads work_set.
  if (!find_work_set(&e, error) || !check_limits(e, error)) return false;
  const int64_t records = e.quantity_records;
  if (ambiguous_football_length(ed.number, records))
    return fail(error, "a football quantity table of " + std::to_string(records) +
                           " records would be taken for one of the old layout");
  e.old_football_layout = ships_old_football_layout(ed.number, records);
  if (e.old_football_layout) e.cardssize = kFootballCardsSize;
  // Without demo or dense the collection stays empty.
  if (opt.demo || opt.dense) fill_collection(src, opt.dense, cards.get(), &e);
  // compute_totals reads e.cards, so the move must come first.
  e.cards = std::move(cards);
  compute_totals(&e);
  if (opt.tables_in_memory) lay_out_tables(&e);
  *out = std::move(e);
  return true;
}
