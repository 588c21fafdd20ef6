// The bad-number walk: every field that places a set's records (in the
// catalogue and in the work file) and every configured size, set in turn to
// the numbers a damaged or foreign-written table holds (0, -1, blanks, NUL
// bytes, a fraction, numbers too large for the field or for any table, one
// past its table's end). Each is driven through full-screen entry and its
// save, quick entry, a checklist, a player report, Update All Data Files and
// the export. Whatever the number, the counts of every other set stay byte
// for byte as they were, no table grows, and where the number cannot be used
// the collector is told which set (or which setting) is at fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <set>

#include "program_fixture.h"
#include "reliability_support.h"
#include "tools/export/collection_export.h"

namespace {

using namespace reliability;

// The set the walk breaks: three segments, so that every segment's fields matter.
constexpr const char* kSet = "1991-92 Pro Set Eng+French";

// The numbers tried, each written into the field's bytes as a foreign
// program would leave it.
enum class Bad { kZero, kMinusOne, kBlanks, kNul, kFraction, kInt32Max, kHuge, kPastEnd };
constexpr Bad kAllBad[] = {Bad::kZero,     Bad::kMinusOne, Bad::kBlanks, Bad::kNul,
                           Bad::kFraction, Bad::kInt32Max, Bad::kHuge,   Bad::kPastEnd};

const char* bad_name(Bad b) {
  switch (b) {
    case Bad::kZero: return "0";
    case Bad::kMinusOne: return "-1";
    case Bad::kBlanks: return "blanks";
    case Bad::kNul: return "NUL bytes";
    case Bad::kFraction: return "a fraction";
    case Bad::kInt32Max: return "2147483647";
    case Bad::kHuge: return "99999999";
    case Bad::kPastEnd: return "one past the end";
  }
  return "?";
}

// A field of the set (both in its catalogue record and in the work file), or
// a size of the edition configuration.
struct Walked {
  const char* config;     // field of TALHNDH.CFG
  const char* catalogue;  // field of the set's catalogue record, nullptr for a size
  // Which table "one past the end" refers to, and how the number relates.
  enum Kind { kValueStart, kQuantityStart, kCount, kFirstCard, kCardsSize, kCompleteSize, kMaxCards } kind;
  int segment;  // 0..2 for the fields of a segment
  // The numbers that must be refused with a message; the others may be used
  // (a count of 0 in segment 3 is a two-segment set).
  std::set<Bad> refused;
  const char* message;  // what the message must contain; nullptr: the set's name
};

const std::set<Bad> kEvery(std::begin(kAllBad), std::end(kAllBad));

const Walked kWalk[] = {
    {"BEG_NO1", "SETBEG1", Walked::kValueStart, 0, kEvery, nullptr},
    {"BEG_NO2", "SETBEG2", Walked::kValueStart, 1, kEvery, nullptr},
    {"BEG_NO3", "SETBEG3", Walked::kValueStart, 2, kEvery, nullptr},
    {"BEG_CARDS1", "SETBEGCRD1", Walked::kQuantityStart, 0, kEvery, nullptr},
    {"BEG_CARDS2", "SETBEGCRD2", Walked::kQuantityStart, 1, kEvery, nullptr},
    {"BEG_CARDS3", "SETBEGCRD3", Walked::kQuantityStart, 2, kEvery, nullptr},
    // An empty first segment leaves segments 2 and 3; too wide a number is written
    // as asterisks, which read 0.
    {"NO_CARDS1", "SETNOCARD1", Walked::kCount, 0, {Bad::kMinusOne, Bad::kFraction, Bad::kPastEnd}, nullptr},
    // Without cards in segment 2 the set is segment 1 alone (segment 3 follows no segment 2).
    {"NO_CARDS2", "SETNOCARD2", Walked::kCount, 1, {Bad::kMinusOne, Bad::kFraction, Bad::kPastEnd}, nullptr},
    {"NO_CARDS3", "SETNOCARD3", Walked::kCount, 2, {Bad::kMinusOne, Bad::kFraction, Bad::kPastEnd}, nullptr},
    {"FIRSTCARD", "FIRSTCARD", Walked::kFirstCard, 0, {Bad::kMinusOne, Bad::kPastEnd}, nullptr},
    // One past the end pads one record more, as configured; 99999999 is
    // refused as damage. CARDCSIZE's five places hold nothing absurd.
    {"CARDSSIZE", nullptr, Walked::kCardsSize, 0, {Bad::kHuge}, "CARDSSIZE"},
    {"CARDCSIZE", nullptr, Walked::kCompleteSize, 0, {}, "CARDCSIZE"},
    {"MAXCARDS",
     nullptr,
     Walked::kMaxCards,
     0,
     {Bad::kZero, Bad::kMinusOne, Bad::kBlanks, Bad::kNul, Bad::kInt32Max, Bad::kHuge, Bad::kPastEnd},
     "MAXCARDS"},
};

// ---- reading and writing the fields --------------------------------------------

struct FieldAt {
  size_t offset = 0;  // of the field's first byte in the file
  int width = 0;
};

FieldAt field_at(const std::string& table, int32_t recno, const char* field) {
  const std::string bytes = read_text(table);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t header = dbf_get_u16(b + 8), rec_len = dbf_get_u16(b + 10);
  for (const FieldInfo& f : fields_of(table))
    if (f.name == field)
      return {header + static_cast<size_t>(recno - 1) * rec_len + static_cast<size_t>(f.offset), f.width};
  ADD_FAILURE() << field << " not in " << table;
  return {};
}

double number_at(const std::string& table, int32_t recno, const char* field) {
  const FieldAt at = field_at(table, recno, field);
  return std::atof(read_text(table).substr(at.offset, static_cast<size_t>(at.width)).c_str());
}

// The field's bytes: the number right-aligned, or asterisks where it does
// not fit (as dBASE writes an overflow), or the raw filling.
void poke(const std::string& table, int32_t recno, const char* field, Bad bad, double number) {
  const FieldAt at = field_at(table, recno, field);
  std::string bytes = read_text(table);
  std::string text;
  if (bad == Bad::kBlanks) {
    text.assign(static_cast<size_t>(at.width), ' ');
  } else if (bad == Bad::kNul) {
    text.assign(static_cast<size_t>(at.width), '\0');
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, bad == Bad::kFraction ? "%.1f" : "%.0f", number);
    text = buf;
    if (text.size() > static_cast<size_t>(at.width)) text.assign(static_cast<size_t>(at.width), '*');
    text.insert(0, static_cast<size_t>(at.width) - text.size(), ' ');
  }
  bytes.replace(at.offset, static_cast<size_t>(at.width), text);
  std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes;
}

int32_t records_of(const std::string& table) { return header_count(table); }

// ---- the edition under test ------------------------------------------------------

struct Placement {
  int32_t catalogue_record = 0;
  double value_first[3], quantity_first[3], count[3], first_card;
  // Quantity records of the set's own segments.
  bool owns_quantity(int32_t r) const {
    for (int k = 0; k < 3; ++k)
      if (count[k] > 0 && r >= quantity_first[k] && r < quantity_first[k] + count[k]) return true;
    return false;
  }
};

// Makes kSet the work file, as choosing it from the set list does.
Placement choose_set() {
  Placement p;
  for (int32_t r = 1; r <= records_of(catalog_name()); ++r) {
    const FieldAt at = field_at(catalog_name(), r, "FILENAME");
    std::string name = read_text(catalog_name()).substr(at.offset, static_cast<size_t>(at.width));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == kSet) p.catalogue_record = r;
  }
  EXPECT_GT(p.catalogue_record, 0);
  const std::string n[3] = {"1", "2", "3"};
  if (tbl_open(edition_config_name()) < 0) {
    ADD_FAILURE() << "cannot open " << edition_config_name();
    return p;
  }
  tbl_go(1);
  EXPECT_EQ(fld_replace(fld_ref("FILENAME"), std::string(kSet)), 0);
  for (int k = 0; k < 3; ++k) {
    p.value_first[k] = number_at(catalog_name(), p.catalogue_record, ("SETBEG" + n[k]).c_str());
    p.quantity_first[k] = number_at(catalog_name(), p.catalogue_record, ("SETBEGCRD" + n[k]).c_str());
    p.count[k] = number_at(catalog_name(), p.catalogue_record, ("SETNOCARD" + n[k]).c_str());
    EXPECT_EQ(fld_replace(fld_ref("VALFILE" + n[k]), std::string("1")), 0);
    EXPECT_EQ(fld_replace(fld_ref("BEG_NO" + n[k]), p.value_first[k]), 0);
    EXPECT_EQ(fld_replace(fld_ref("BEG_CARDS" + n[k]), p.quantity_first[k]), 0);
    EXPECT_EQ(fld_replace(fld_ref("NO_CARDS" + n[k]), p.count[k]), 0);
  }
  p.first_card = number_at(catalog_name(), p.catalogue_record, "FIRSTCARD");
  EXPECT_EQ(fld_replace(fld_ref("FIRSTCARD"), p.first_card), 0);
  EXPECT_EQ(tbl_write(1), 0);
  tbl_close();
  return p;
}

// The number a bad value stands for in this field.
double bad_number(const Walked& w, Bad bad, const Placement& p) {
  switch (bad) {
    case Bad::kZero:
    case Bad::kBlanks:
    case Bad::kNul: return 0;
    case Bad::kMinusOne: return -1;
    case Bad::kInt32Max: return 2147483647.0;
    case Bad::kHuge: return 99999999.0;
    case Bad::kFraction:
      switch (w.kind) {
        case Walked::kValueStart: return p.value_first[w.segment] + 0.5;
        case Walked::kQuantityStart: return p.quantity_first[w.segment] + 0.5;
        case Walked::kCount: return p.count[w.segment] + 0.5;
        default: return 1.5;
      }
    case Bad::kPastEnd:
      switch (w.kind) {
        case Walked::kValueStart: return records_of(value_file_name('1')) + 1;
        case Walked::kQuantityStart: return records_of(quantity_name(false)) + 1;
        case Walked::kCount: return records_of(quantity_name(false)) - p.quantity_first[w.segment] + 2;
        case Walked::kCardsSize: return records_of(value_file_name('1')) + 1;
        case Walked::kCompleteSize: return records_of(value_file_name('C')) + 1;
        case Walked::kFirstCard:
        case Walked::kMaxCards: return 32768;
      }
  }
  return 0;
}

void break_field(const Walked& w, Bad bad, const Placement& p) {
  const double number = bad_number(w, bad, p);
  poke(edition_config_name(), 1, w.config, bad, number);
  if (w.catalogue) poke(catalog_name(), p.catalogue_record, w.catalogue, bad, number);
}

// ---- the visits --------------------------------------------------------------------

struct Visit {
  const char* name;
  std::string keys;
  bool loads_the_set;  // refuses the set itself when it cannot be used
};

std::vector<Visit> visits() {
  const std::string reports = "Down Down Down Enter ";
  return {
      {"full-screen entry", "Down Enter g Down v Esc", true},
      {"quick entry", "Down Down Enter 1 Enter g x 0 Enter", true},
      {"checklist", reports + "Enter Enter Enter Space Space Esc Esc Esc", true},
      {"player report", reports + "Down Down Enter Enter Space Down Space F3 Space Esc Esc Esc", false},
      {"update of all data files", "Up Up Up Enter x", true},
  };
}

// Every error box of the run ("error box: <text>" lines of its log).
std::vector<std::string> messages_of(const std::string& log) {
  std::vector<std::string> out;
  const std::string tag = "error box: ";
  for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
    out.push_back(log.substr(at + tag.size(), log.find('\n', at) - at - tag.size()));
  return out;
}

bool told(const std::vector<std::string>& messages, const std::string& what) {
  for (const std::string& m : messages)
    if (m.find(what) != std::string::npos) return true;
  return false;
}

// The records of a table, each as its bytes; the header apart.
std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> out;
  if (bytes.size() < 12) return out;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t header = dbf_get_u16(b + 8), len = dbf_get_u16(b + 10), count = dbf_get_u32(b + 4);
  for (size_t r = 0; r < count && header + (r + 1) * len <= bytes.size(); ++r)
    out.push_back(bytes.substr(header + r * len, len));
  return out;
}

// The records a quantity table of `records` may have after its padding to a
// configured length: that length when it is a whole record count within
// reason, else what it had.
size_t padded_to(size_t records, double configured) {
  if (configured <= static_cast<double>(records) || configured > 2.0 * static_cast<double>(records) + 10000)
    return records;
  return static_cast<size_t>(configured);
}

class BadNumberWalk : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("th_walk_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "good");
    std::string why;
    ASSERT_TRUE(make_sample((root_ / "good").string(), 1, true, &why)) << why;
    std::ofstream(root_ / "good" / "TALHNDH.EXE") << "MZ";
    std::ofstream(root_ / "good" / "TALHND.EXE") << "MZ";
    InDirectory in(root_ / "good");
    placement_ = choose_set();
  }
  void TearDown() override {
    tbl_close_all();
    fs::remove_all(root_);
  }

  // The catalogue after the update of the unbroken edition: what every
  // other set's totals must read after any update.
  std::vector<std::string> updated_catalogue() {
    const fs::path work = root_ / "reference";
    fs::remove_all(work);
    fs::copy(root_ / "good", work);
    run_program(work, "Up Up Up Enter x");
    return records(read_text(work / catalog_name()));
  }

  fs::path root_;
  Placement placement_;
};

TEST_P(BadNumberWalk, NoOtherSetIsTouchedAndTheCollectorIsTold) {
  const Walked& w = kWalk[GetParam()];
  SCOPED_TRACE(w.config);
  const std::vector<std::string> reference_catalogue = updated_catalogue();
  const std::string quantity = quantity_name(false);
  for (Bad bad : kAllBad) {
    SCOPED_TRACE(bad_name(bad));
    const fs::path broken = root_ / "broken";
    fs::remove_all(broken);
    fs::copy(root_ / "good", broken);
    double number = 0;
    {
      InDirectory in(broken);
      number = bad_number(w, bad, placement_);
      break_field(w, bad, placement_);
    }
    const Snapshot before = snapshot(broken);
    const bool must_refuse = w.refused.count(bad) > 0;
    const std::string named = w.message ? w.message : kSet;
    bool told_once = false;
    for (const Visit& visit : visits()) {
      SCOPED_TRACE(visit.name);
      const fs::path work = root_ / "work";
      fs::remove_all(work);
      fs::copy(broken, work);
      ::setenv("TH_LOG_MESSAGES", "1", 1);
      const RunResult run = run_program(work, visit.keys);
      ::unsetenv("TH_LOG_MESSAGES");
      ASSERT_EQ(run.signal, 0) << run.err;
      EXPECT_FALSE(run.sanitizer_report()) << run.err;
      const Snapshot after = snapshot(work);

      // The counts of every other set, byte for byte, and no table longer
      // than it was or than a sound configured length pads it to.
      const std::vector<std::string> q0 = records(before.at(quantity)), q1 = records(after.at(quantity));
      EXPECT_EQ(q1.size(), w.kind == Walked::kCardsSize ? padded_to(q0.size(), number) : q0.size());
      for (size_t r = 0; r < std::min(q0.size(), q1.size()); ++r)
        if (!placement_.owns_quantity(static_cast<int32_t>(r + 1))) {
          ASSERT_EQ(q1[r], q0[r]) << "quantity record " << r + 1 << "\n" << run.err;
        }
      for (const auto& [name, bytes] : after) {
        if (!is_table_name(name)) continue;
        auto was = before.find(name);
        ASSERT_NE(was, before.end()) << name;
        const bool configured = (w.kind == Walked::kCardsSize && name == quantity) ||
                                (w.kind == Walked::kCompleteSize && name == quantity_name(true));
        if (configured) {
          EXPECT_LE(records(bytes).size(), padded_to(records(was->second).size(), number)) << name << " grew";
        } else {
          EXPECT_LE(bytes.size(), was->second.size()) << name << " grew";
        }
      }
      // Other sets' catalogue records: as they were, or after an update as
      // the update of the unbroken edition leaves them.
      const std::vector<std::string> c0 =
          visit.keys.rfind("Up Up Up", 0) == 0 ? reference_catalogue : records(before.at(catalog_name()));
      const std::vector<std::string> c1 = records(after.at(catalog_name()));
      ASSERT_EQ(c1.size(), c0.size());
      for (size_t r = 0; r < c0.size(); ++r)
        if (static_cast<int32_t>(r + 1) != placement_.catalogue_record) {
          EXPECT_EQ(c1[r], c0[r]) << "catalogue record " << r + 1;
        }

      const std::vector<std::string> messages = messages_of(run.err);
      told_once = told_once || told(messages, named);
      if (must_refuse && visit.loads_the_set && !w.message) {
        EXPECT_TRUE(told(messages, named)) << "no message names " << named << "\n" << run.err;
      }
    }
    if (must_refuse) {
      EXPECT_TRUE(told_once) << "no visit names " << named;
    }

    // The export reads the set as the program does: it refuses what the
    // program refuses, and never prints other sets' counts for it.
    InDirectory in(broken);
    std::string csv, error;
    const bool exported = export_collection(ExportOptions{}, &csv, &error);
    if (must_refuse && !w.message) {
      EXPECT_FALSE(exported);
      EXPECT_NE(error.find(kSet), std::string::npos) << error;
    }
  }
}

// A number that is refused stays refused in the runs after: leaving the
// program stores the work file, and a fraction must not come back rounded to
// a record number inside some other set. Broken in the work file itself, and
// in the catalogue of a set chosen from the set list, which copies it there.
TEST(BadNumberAcrossRuns, AFractionIsNeverRoundedIntoAnotherSetsRecords) {
  const fs::path root = fs::temp_directory_path() / ("th_runs_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "good");
  std::string why;
  ASSERT_TRUE(make_sample((root / "good").string(), 1, true, &why)) << why;
  std::ofstream(root / "good" / "TALHNDH.EXE") << "MZ";
  std::ofstream(root / "good" / "TALHND.EXE") << "MZ";
  Placement placement;
  {
    InDirectory in(root / "good");
    placement = choose_set();
  }
  const struct {
    const char* where;
    const char* table;  // "config" or "catalogue"
    const char* field;
    bool record_number;  // else a card count
    std::string first_run;
  } cases[] = {
      {"first quantity record in the work file", "config", "BEG_CARDS1", true, "Down Enter g Esc Up Enter"},
      {"card count in the work file", "config", "NO_CARDS1", false, "Down Enter g Esc Up Enter"},
      // The set list by year, newest first: the set is the sixth name.
      {"first quantity record in the catalogue", "catalogue", "SETBEGCRD1", true,
       "Enter Down Down Down Down Down Enter Down Enter g Esc Up Enter"},
  };
  const std::string quantity = quantity_name(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const fs::path work = root / "work";
    fs::remove_all(work);
    fs::copy(root / "good", work);
    {
      InDirectory in(work);
      // 1.5 would round to record 2, among the first set's counts.
      const double number = c.record_number ? 1.5 : placement.count[0] + 0.5;
      if (std::string(c.table) == "catalogue")
        poke(catalog_name(), placement.catalogue_record, c.field, Bad::kFraction, number);
      else
        poke(edition_config_name(), 1, c.field, Bad::kFraction, number);
    }
    const std::vector<std::string> before = records(read_text(work / quantity));
    ::setenv("TH_LOG_MESSAGES", "1", 1);
    const RunResult first = run_program(work, c.first_run);
    const RunResult second = run_program(work, "Down Enter g Down v Down e Esc Up Enter");
    ::unsetenv("TH_LOG_MESSAGES");
    ASSERT_EQ(first.signal, 0) << first.err;
    ASSERT_EQ(second.signal, 0) << second.err;
    EXPECT_TRUE(told(messages_of(first.err), kSet)) << first.err;
    EXPECT_TRUE(told(messages_of(second.err), kSet)) << second.err;
    const std::vector<std::string> after = records(read_text(work / quantity));
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < before.size(); ++r)
      if (!placement.owns_quantity(static_cast<int32_t>(r + 1))) {
        ASSERT_EQ(after[r], before[r]) << "quantity record " << r + 1 << "\n" << second.err;
      }
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Fields, BadNumberWalk, ::testing::Range<size_t>(0, std::size(kWalk)),
                         [](const ::testing::TestParamInfo<size_t>& param_info) {
                           return std::string(kWalk[param_info.param].config);
                         });

}  // namespace
