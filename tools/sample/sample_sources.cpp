/*
 * Reads the seven comma-separated lists of a sample folder into one SampleSources record.
 * load_sample_sources calls read_rows once per file in a fixed order, each time with a minimum
 * field count and a callback that turns one row into a record or returns what is wrong with it.
 * The && chain stops at the first failing file, so later files are not opened. Records collect in
 * a local SampleSources that is moved into *out only when every file parsed, so a failed load
 * leaves *out as it was.
 */
#include "tools/sample/sample_sources.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using Row = std::vector<std::string>;

// std::getline drops a final empty field, so it is added back: "a,b," gives {"a","b",""}, while
// "a,,b" already gives {"a","","b"}. An empty line gives no parts at all.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.emplace_back();
  return parts;
}

// Succeeds only when the whole text is one decimal int, so "", " 7" and "7x" fail. On a partial
// match such as "12x", *out is already 12 although false is returned.
bool to_int(const std::string& text, int* out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && p == end;
}

// "12.50" to 1250 without passing through binary floating point.
bool to_cents(const std::string& text, int64_t* out) {
  // Worked cases: "12.5" becomes 12 and "50", which is 1250; "7" has no dot and becomes 700;
  // "1.234" is rejected for a third decimal.
  auto dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (frac.size() > 2) return false;
  while (frac.size() < 2) frac += '0';
  int w = 0, f = 0;
  // An empty whole part reads as zero, so ".25" gives 25.
  if (!to_int(whole.empty() ? "0" : whole, &w) || !to_int(frac, &f) || w < 0) return false;
  *out = static_cast<int64_t>(w) * 100 + f;
  return true;
}

// Calls `row` for every line that is neither empty nor a comment; the callback
// returns an empty string or what is wrong with the line.
bool read_rows(const std::string& path, size_t min_fields, const std::function<std::string(const Row&)>& row,
               std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Strips the carriage return left by CRLF line endings, so such files parse like plain ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a '#' in the first column marks a comment; a line of spaces is still parsed as a row.
    if (line.empty() || line[0] == '#') continue;
    Row fields = split(line, ',');
    // The field count is checked before the callback runs, so callbacks may index f[0] to
    // f[min_fields - 1] without bounds checks.
    std::string why = fields.size() < min_fields ? "too few fields" : row(fields);
    if (!why.empty()) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

// Columns are year, maker, label, first card, segment sizes joined by '+' (for example "132+132"
// gives two segments) and a complete flag. Only "Y" sets the flag, and extra columns are ignored.
std::string read_set(const Row& f, SourceSet* s) {
  if (!to_int(f[0], &s->year) || !to_int(f[3], &s->first_card)) return "year or first card is not a number";
  s->maker = f[1];
  s->label = f[2];
  for (const std::string& n : split(f[4], '+')) {
    int count = 0;
    if (!to_int(n, &count) || count <= 0) return "segment sizes must be positive numbers";
    s->segments.push_back(count);
  }
  // An empty size column yields no parts and lands here.
  if (s->segments.empty() || s->segments.size() > 3) return "a set has one to three segments";
  s->complete = f[5] == "Y";
  return "";
}

std::string read_player(const Row& f, SourcePlayer* p) {
  p->last = f[0];
  p->first = f[1];
  if (!to_int(f[2], &p->from) || !to_int(f[3], &p->to) || !to_int(f[4], &p->tier))
    return "seasons and tier must be numbers";
  if (p->from > p->to) return "first season after the last";
  // The sixth column is optional; only "X" sets dup. A player whose first and last seasons are
  // equal is accepted.
  p->dup = f.size() > 5 && f[5] == "X";
  return "";
}

std::string read_value_rule(const Row& f, ValueRules* v) {
  // Only two fields are guaranteed by read_rows, so each index is range-checked here.
  auto number = [&](size_t i, int* out) { return i < f.size() && to_int(f[i], out); };
  if (f[0] == "era") {
    ValueRules::Era e{};
    if (!number(1, &e.from) || !number(2, &e.to) || !number(3, &e.cents)) return "era needs from,to,cents";
    v->eras.push_back(e);
  } else if (f[0] == "tier") {
    int t = 0, pct = 0;
    if (!number(1, &t) || !number(2, &pct)) return "tier needs n,percent";
    // Repeated tier, maker and kind lines overwrite earlier ones, while era lines accumulate in
    // file order. For example "tier,3,150" sets tier_percent[3] to 150.
    v->tier_percent[t] = pct;
  } else if (f[0] == "rookie") {
    if (!number(1, &v->rookie_percent)) return "rookie needs a percent";
  } else if (f[0] == "maker" || f[0] == "kind") {
    int pct = 0;
    if (!number(2, &pct)) return f[0] + " needs name,percent";
    (f[0] == "maker" ? v->maker_percent : v->kind_percent)[f[1]] = pct;
  } else if (f[0] == "spread") {
    if (!number(1, &v->spread_percent)) return "spread needs a percent";
  } else if (f[0] == "complete") {
    if (!number(1, &v->complete_percent)) return "complete needs a percent";
  } else {
    return "unknown rule " + f[0];
  }
  return "";
}

std::string read_setting(const Row& f, SourceSettings* s) {
  const std::string& key = f[0];
  const std::string& value = f[1];
  int n = 0;
  // Numeric keys match only when the value parses, so "year,abc" falls through to the
  // unknown-or-malformed message. Later lines override earlier ones.
  bool numeric = to_int(value, &n);
  if (key == "year" && numeric)
    s->year = n;
  else if (key == "maxcards" && numeric)
    s->maxcards = n;
  else if (key == "pctval" && numeric)
    s->pctval = n;
  else if (key == "sortorder" && numeric)
    s->sortorder = n;
  else if (key == "persort" && numeric)
    s->persort = n;
  else if (key == "fsdollars") {
    if (!to_cents(value, &s->fsdollars_cents)) return "fsdollars is not an amount";
  } else if (key == "work_file")
    s->work_file = value;
  else if (key == "complete_name")
    s->complete_name = value;
  else if (key == "printer")
    s->printer = value;
  else if (key == "ff")
    s->ff = value;
  else if (key == "prtfile")
    s->prtfile = value;
  else
    return "unknown or malformed setting " + key;
  return "";
}

}  // namespace

bool load_sample_sources(const std::string& folder, SampleSources* out, std::string* error) {
  SampleSources s;
  auto path = [&](const char* name) { return folder + "/" + name; };
  bool ok = read_rows(
                path("sets.csv"), 6,
                [&](const Row& f) {
                  // The record is appended even when read_set reports an error; on any error the
                  // whole of s is discarded.
                  SourceSet set;
                  std::string why = read_set(f, &set);
                  s.sets.push_back(set);
                  return why;
                },
                error) &&
            read_rows(
                path("players.csv"), 5,
                [&](const Row& f) {
                  SourcePlayer p;
                  std::string why = read_player(f, &p);
                  s.players.push_back(p);
                  return why;
                },
                error) &&
            read_rows(
                path("others.csv"), 6,
                [&](const Row& f) {
                  // Aggregate order gives the columns kind, scardno, first, last, from, to.
                  SourceOther o{f[0], f[1], f[2], f[3], 0, 0};
                  if (!to_int(f[4], &o.from) || !to_int(f[5], &o.to))
                    return std::string("seasons must be numbers");
                  if (o.kind != "team" && o.kind != "checklist" && o.kind != "leader" && o.kind != "special")
                    return "unknown kind " + o.kind;
                  s.others.push_back(o);
                  return std::string();
                },
                error) &&
            read_rows(
                path("stars.csv"), 3,
                [&](const Row& f) {
                  if (f[0] != "rising" && f[0] != "falling") return std::string("list is rising or falling");
                  s.stars.push_back({f[0] == "rising", f[1], f[2]});
                  return std::string();
                },
                error) &&
            read_rows(
                path("values.csv"), 2, [&](const Row& f) { return read_value_rule(f, &s.values); }, error) &&
            read_rows(
                path("personal.csv"), 8,
                [&](const Row& f) {
                  SourcePersonal p;
                  p.card_type = f[1];
                  p.first = f[3];
                  p.last = f[4];
                  // An empty condition column becomes a space; otherwise only its first character
                  // is kept.
                  p.condition = f[6].empty() ? ' ' : f[6][0];
                  // Columns are year, card type, number, first, last, quantity, condition and a
                  // dollar amount that to_cents turns into cents.
                  if (!to_int(f[0], &p.year) || !to_int(f[2], &p.card_no) || !to_int(f[5], &p.quantity) ||
                      !to_cents(f[7], &p.cents))
                    return std::string("year, number, quantity and value must be numbers");
                  s.personal.push_back(p);
                  return std::string();
                },
                error) &&
            read_rows(
                path("edition.csv"), 2, [&](const Row& f) { return read_setting(f, &s.settings); }, error);
  // error has already been set by the read_rows call that failed.
  if (!ok) return false;
  *out = std::move(s);
  return true;
}
