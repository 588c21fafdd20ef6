// Update All Data Files on a generated demo collection and on small hand-made
// program directories: the totals it stores, the sets it must leave alone,
// the personal totals, the complete-sets rebuild and the work file kept.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "card_files_fixture.h"
#include "core/main_screen.h"
#include "core/money.h"
#include "core/progress.h"
#include "core/start_up.h"
#include "maintenance/update_all_data_files.h"
#include "program_fixture.h"

namespace {

struct Totals {
  int64_t value = 0;
  int64_t cards = 0;
  bool operator==(const Totals&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Totals& t) { return os << t.value << "/" << t.cards; }

// Every catalogue record's stored totals, in record order.
std::vector<Totals> stored_totals(const std::string& catalog = catalog_name()) {
  std::vector<Totals> out;
  EXPECT_GE(tbl_open(catalog), 0);
  const int value = fld_ref("TOTALVALUE"), cards = fld_ref("TOTALCARDS");
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1))
    out.push_back({static_cast<int64_t>(fld_double(value)), static_cast<int64_t>(fld_double(cards))});
  tbl_close();
  return out;
}

void set_all_totals(double value, double cards) {
  ASSERT_GE(tbl_open(catalog_name()), 0);
  const int v = fld_ref("TOTALVALUE"), c = fld_ref("TOTALCARDS");
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    EXPECT_EQ(fld_replace(v, value), 0);
    EXPECT_EQ(fld_replace(c, cards), 0);
    ASSERT_EQ(tbl_write(r), 0);
  }
  tbl_close();
}

// Field `name` of record r of a table, as a number.
double number_at(const std::string& table, int32_t r, const char* name) {
  if (tbl_open(table) < 0) return -1;
  double v = tbl_go(r) == kTblOk ? fld_double(fld_ref(name)) : -1;
  tbl_close();
  return v;
}

// One copy in condition k, rounded to a whole cent (bases are not negative).
int64_t copy_cents(int64_t base, int k) {
  static const int factor[5] = {18, 71, 107, 209, 235};
  return (base * factor[k] + 50) / 100;
}

// A numeric field of every record of a table (index r - 1), read once.
using Columns = std::map<std::string, std::vector<double>>;
const std::vector<double>& column(Columns& cache, const std::string& table, const std::string& field) {
  auto [it, fresh] = cache.try_emplace(table + "." + field);
  if (!fresh) return it->second;
  EXPECT_GE(tbl_open(table), 0) << table;
  const int f = fld_ref(field);
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) it->second.push_back(fld_double(f));
  tbl_close();
  return it->second;
}

// Record r of a column, 0 past its end.
double at(const std::vector<double>& c, int r) {
  return r >= 1 && r <= static_cast<int>(c.size()) ? c[static_cast<size_t>(r - 1)] : 0;
}

// The totals of every set worked out here from the tables themselves: the
// segments in use, each card's counts and base value, one copy rounded to a
// whole cent (half upward) before it is multiplied. Sets holding no copies
// give {-1, -1}.
std::vector<Totals> recomputed_totals() {
  Columns columns;
  static const char* const fields[5] = {"GOOD", "VERY_GOOD", "EXCELLENT", "NEAR_MINT", "MINT"};
  struct Seg {
    char letter;
    int beg, begcrd, count;
  };
  std::vector<std::vector<Seg>> sets;
  EXPECT_GE(tbl_open(catalog_name()), 0);
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) {
    std::vector<Seg> segs;
    for (int k = 1; k <= 3; ++k) {
      const std::string n = std::to_string(k);
      Seg s{fld_str(fld_ref("SETVALFIL" + n))[0], static_cast<int>(fld_double(fld_ref("SETBEG" + n))),
            static_cast<int>(fld_double(fld_ref("SETBEGCRD" + n))),
            static_cast<int>(fld_double(fld_ref("SETNOCARD" + n)))};
      if (k > 1 && s.count <= 0) break;
      segs.push_back(s);
    }
    sets.push_back(segs);
  }
  tbl_close();
  std::vector<Totals> out;
  for (const auto& segs : sets) {
    Totals t;
    for (const Seg& s : segs) {
      const std::string qname = s.letter == 'C' ? "HKCARDC.DBF" : "HKCARDS.DBF";
      const std::vector<double>& base = column(columns, std::string("HKVAL") + s.letter + ".DBF", "BASE");
      for (int i = 0; i < s.count; ++i) {
        for (int k = 0; k < 5; ++k) {
          int64_t n = static_cast<int64_t>(at(column(columns, qname, fields[k]), s.begcrd + i));
          t.cards += n;
          if (n > 0) t.value += n * copy_cents(static_cast<int64_t>(at(base, s.beg + i)), k);
        }
      }
    }
    out.push_back(t.cards > 0 ? t : Totals{-1, -1});
  }
  return out;
}

// Keeps the text of the progress window's three rows at every presentation.
class RecordingFrontEnd : public ScriptedFrontEnd {
 public:
  void present(const Screen& screen) override {
    ScriptedFrontEnd::present(screen);
    if (!progress_window) return;
    for (int row = 0; row < 3; ++row) rows[row].push_back(text(14 + row, 16, 46));
  }
  std::vector<std::string> rows[3];
};

class UpdateTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    previous_ = front_end();
    set_front_end(&fe_);
  }
  void TearDown() override {
    wn_startup();
    set_front_end(previous_);
    ProgramDirTest::TearDown();
  }
  // Starts the program in the directory and runs the update; true when it
  // returned without waiting for a key it was not given.
  bool run(const std::string& script = "") {
    push_script(fe_, script);
    wn_startup();
    start_up(1, argv());
    try {
      update_all_data_files();
    } catch (const ScriptExhausted& e) {
      stopped_at_ = e.screen_text();
      return false;
    }
    return true;
  }
  bool saw(int row, const std::string& text) const {
    for (const std::string& line : fe_.rows[row])
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  RecordingFrontEnd fe_;
  FrontEnd* previous_ = nullptr;
  std::string stopped_at_;
};

// ---- the dense collection: every set holds copies ---------------------------------

// Runs a command, returning its standard output and status.
std::string command_output(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  *status = ::pclose(p);
  return out;
}

class DenseUpdateTest : public UpdateTest, public ::testing::WithParamInterface<int> {};

// A third of every set's cards held: after the update the totals equal those
// another reader (Python's dbfread) recomputes from the tables, however
// wrong they were before; a second update writes nothing.
TEST_P(DenseUpdateTest, TotalsEqualAnIndependentRecomputation) {
  int status = 0;
  command_output("/usr/bin/python3 -c 'import dbfread' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "/usr/bin/python3 has no dbfread module";
  SampleSources src;
  SampleEdition sample;
  std::string why;
  SampleOptions opt;
  opt.scale = GetParam();
  opt.demo = opt.dense = true;
  opt.tables_in_memory = false;
  ASSERT_TRUE(load_sample_sources(std::string(TH_SAMPLE_DATA_DIR) + "/hockey", &src, &why) &&
              build_sample(src, current_edition(), opt, &sample, &why) && write_sample(sample, ".", &why))
      << why;
  set_all_totals(999999, 4321);
  ASSERT_TRUE(run()) << stopped_at_;
  EXPECT_EQ(update_run.sets_refused, 0);
  EXPECT_EQ(update_run.records_written, update_run.sets);  // every total was wrong

  const std::string script = std::string(TH_SOURCE_DIR) + "/tests/update/recompute_totals.py";
  const std::string out = command_output("/usr/bin/python3 " + script + " . 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  // Every set holds copies, the complete sets too.
  const std::string sets = std::to_string(update_run.sets);
  EXPECT_NE(out.find("sets " + sets + ", owned " + sets + ","), std::string::npos) << out;

  ASSERT_TRUE(run()) << stopped_at_;
  EXPECT_EQ(update_run.records_written, 0);
  EXPECT_EQ(update_run.sets_rewritten, update_run.sets);  // all stored, none changed
}

INSTANTIATE_TEST_SUITE_P(Scales, DenseUpdateTest, ::testing::Values(1, 10));

// ---- the demo collection ---------------------------------------------------------

class DemoUpdateTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    std::string why;
    ASSERT_TRUE(make_sample(".", 1, true, &why)) << why;
  }
};

// Sets that own nothing are worth nothing: totals left from copies that have
// since gone are cleared.
TEST_F(DemoUpdateTest, CorruptedTotalsComeBackAsRecomputedAndUnownedSetsGetNone) {
  const std::vector<Totals> generated = stored_totals();
  set_all_totals(999999, 4321);
  ASSERT_TRUE(run()) << stopped_at_;
  const std::vector<Totals> after = stored_totals();
  const std::vector<Totals> expected = recomputed_totals();
  ASSERT_EQ(after.size(), expected.size());
  int owned = 0, unowned = 0;
  for (std::size_t r = 0; r < after.size(); ++r) {
    if (expected[r].cards < 0) {
      ++unowned;
      EXPECT_EQ(after[r], (Totals{0, 0})) << "record " << r + 1;
    } else {
      ++owned;
      EXPECT_EQ(after[r], expected[r]) << "record " << r + 1;
      EXPECT_EQ(after[r], generated[r]) << "record " << r + 1;  // the generator's own sums agree
    }
  }
  // The collection is spread over a dozen sets and the complete sets; the
  // rest of the catalogue owns nothing.
  EXPECT_GE(owned, 10);
  EXPECT_GT(unowned, 10);
  EXPECT_EQ(update_run.sets, static_cast<int64_t>(after.size()));
  EXPECT_EQ(update_run.sets_rewritten, owned + unowned);  // every total was wrong
  EXPECT_EQ(update_run.sets_refused, 0);
  EXPECT_EQ(tbl_selected(), -1);
  // A second update finds every total right and writes none.
  ASSERT_TRUE(run()) << stopped_at_;
  EXPECT_EQ(update_run.sets_rewritten, owned);  // the owned sets are always stored
  EXPECT_EQ(stored_totals(), after);
}

TEST_F(DemoUpdateTest, CompleteSetsEntryTotalledFromItsOwnTables) {
  set_all_totals(0, 0);
  ASSERT_TRUE(run()) << stopped_at_;
  const std::vector<Totals> after = stored_totals();
  // The complete-sets entry is the catalogue's last record; its counts are in
  // HKCARDC.DBF and its values in HKVALC.DBF (whole-dollar lot prices).
  ASSERT_GE(tbl_open(catalog_name()), 0);
  tbl_go(tbl_reccount());
  ASSERT_EQ(fld_str(fld_ref("SETVALFIL1")), "C");
  tbl_close();
  Totals expected;
  for (int32_t r = 1;; ++r) {
    double base = number_at("HKVALC.DBF", r, "BASE");
    if (base < 0) break;  // past the last complete set
    for (int k = 0; k < 5; ++k) {
      int64_t n = static_cast<int64_t>(number_at("HKCARDC.DBF", r, kConditionFields[k]));
      expected.cards += n;
      expected.value += n * copy_cents(static_cast<int64_t>(base), k);
    }
  }
  EXPECT_EQ(expected.cards, 5);  // four sets in mint, one of them also in excellent
  EXPECT_EQ(after.back(), expected);
}

TEST_F(DemoUpdateTest, ProgressShowsEachStepAndTheBarReachesTheEnd) {
  ASSERT_TRUE(run()) << stopped_at_;
  const int64_t n = update_run.sets;
  EXPECT_TRUE(saw(1, " Reading PERSONAL FILE..."));
  EXPECT_TRUE(saw(1, " Reading 1951-52 Parkhurst quantities..."));  // the first set is always shown
  EXPECT_TRUE(saw(1, " Reading Complete Sets values..."));          // and the last
  EXPECT_TRUE(saw(2, std::string(30, '\xDB') + " " + std::to_string(n) + " of " + std::to_string(n)));
  EXPECT_TRUE(saw(2, std::string(30, '\xB0') + " 1 of " + std::to_string(n)));
  // The filled part of the bar never shrinks.
  std::size_t last = 0;
  for (const std::string& line : fe_.rows[2]) {
    std::size_t filled = line.find_first_not_of('\xDB');
    if (line.find(" of ") == std::string::npos) continue;
    EXPECT_GE(filled, last);
    last = filled;
  }
  EXPECT_EQ(progress_window, nullptr);
}

TEST_F(DemoUpdateTest, TheChosenWorkFileIsKept) {
  ASSERT_TRUE(run()) << stopped_at_;
  // A second run from a work file chosen in memory, as work-file selection
  // leaves it before the settings are saved at exit.
  settings.work = {.FILENAME = "1979-80 O-Pee-Chee",
                   .FIRSTCARD = 5,
                   .VALFILE = {"1"},
                   .BEG_NO = {1234},
                   .BEG_CARDS = {4321},
                   .NO_CARDS = {396, 0}};
  const WorkFile before = settings.work;
  update_all_data_files();
  const WorkFile& after = settings.work;
  EXPECT_EQ(after.FILENAME, before.FILENAME);
  EXPECT_EQ(after.FIRSTCARD, before.FIRSTCARD);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(after.VALFILE[k], before.VALFILE[k]) << k;
    EXPECT_EQ(after.BEG_NO[k], before.BEG_NO[k]) << k;
    EXPECT_EQ(after.BEG_CARDS[k], before.BEG_CARDS[k]) << k;
    EXPECT_EQ(after.NO_CARDS[k], before.NO_CARDS[k]) << k;
  }
  EXPECT_EQ(settings.item_noun, "CARD");
  // The header is back and names the chosen set, not the catalogue's last.
  EXPECT_EQ(fe_.text(2, 25, 30), "1991 TALLYHOUND HOCKEY EDITION");
  const std::string screen = fe_.screen_text();
  EXPECT_NE(screen.find("1979-80 O-Pee-Chee"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Complete Sets"), std::string::npos) << screen;
}

// ---- personal totals --------------------------------------------------------------

struct PersonalLine {
  int quantity;
  double value;
  bool marked;
};

TEST_F(DemoUpdateTest, PersonalTotalsCountUnmarkedLinesInExactCents) {
  const struct {
    const char* what;
    std::vector<PersonalLine> lines;
    Totals expected;
  } cases[] = {
      {"marked line left out", {{2, 7.50, false}, {5, 1.00, true}}, {750, 2}},
      {"empty file", {}, {0, 0}},
      {"only marked lines", {{3, 9.99, true}}, {0, 0}},
      {"cents that binary sums miss", {{1, 0.29, false}, {1, 0.58, false}, {4, 0.01, false}}, {88, 6}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(tbl_create(personal_name(), personal_file_fields()), 0);
    ASSERT_GE(tbl_open(personal_name()), 0);
    for (const PersonalLine& l : c.lines) {
      tbl_go(0);
      EXPECT_EQ(fld_replace(fld_ref("LNAME"), "Orr"), 0);
      EXPECT_EQ(fld_replace(fld_ref("QUANTITY"), l.quantity), 0);
      EXPECT_EQ(fld_replace(fld_ref("TOT_VALUE"), l.value), 0);
      ASSERT_EQ(tbl_write(0), 0);
      if (l.marked) {
        EXPECT_EQ(tbl_delete(tbl_reccount()), 0);
      }
    }
    tbl_close();
    ASSERT_TRUE(run()) << stopped_at_;
    EXPECT_EQ((Totals{static_cast<int64_t>(number_at(personal_totals_name(), 1, "TOTALVALUE")),
                      static_cast<int64_t>(number_at(personal_totals_name(), 1, "TOTALCARDS"))}),
              c.expected)
        << c.what;
    // The marked lines are still there: removing them is the editor's business.
    ASSERT_GE(tbl_open(personal_name()), 0);
    EXPECT_EQ(tbl_reccount(), static_cast<int32_t>(c.lines.size())) << c.what;
    tbl_close();
  }
}

// ---- hand-made sets ---------------------------------------------------------------

struct SetRow {
  std::string name;
  std::string letters[3];
  int beg[3], begcrd[3], count[3];
  double value, cards;
};

class SmallUpdateTest : public UpdateTest {
 protected:
  static void write_sets(const std::vector<SetRow>& sets) {
    write_rows(catalog_name(), set_catalog_fields(), sets, [](const SetRow& s) {
      EXPECT_EQ(fld_replace(fld_ref("FILENAME"), s.name), 0);
      EXPECT_EQ(fld_replace(fld_ref("FIRSTCARD"), 1), 0);
      for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        EXPECT_EQ(fld_replace(fld_ref("SETVALFIL" + n), s.letters[k]), 0);
        EXPECT_EQ(fld_replace(fld_ref("SETBEG" + n), s.beg[k]), 0);
        EXPECT_EQ(fld_replace(fld_ref("SETBEGCRD" + n), s.begcrd[k]), 0);
        EXPECT_EQ(fld_replace(fld_ref("SETNOCARD" + n), s.count[k]), 0);
      }
      EXPECT_EQ(fld_replace(fld_ref("TOTALVALUE"), s.value), 0);
      EXPECT_EQ(fld_replace(fld_ref("TOTALCARDS"), s.cards), 0);
    });
  }
  void SetUp() override {
    UpdateTest::SetUp();
    Record edition = default_edition_config();
    // The complete sets are the work file, so the kept work file shows in item_noun.
    edition["FILENAME"] = "Complete Sets";
    edition["VALFILE1"] = "C";
    edition["NO_CARDS1"] = "2";
    edition["CARDSSIZE"] = "20";
    edition["CARDCSIZE"] = "4";
    write_configs(default_user_config(), edition);
    const std::vector<SetRow> sets = {
        {"One Card", {"1", " ", " "}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0, 0},
        {"Nothing Owned", {"1", " ", " "}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1234, 5},
        {"Two Parts", {"1", "2", " "}, {4, 1, 0}, {4, 6, 0}, {2, 1, 0}, 0, 0},
        {"Third Without Second", {"1", " ", "2"}, {1, 0, 2}, {1, 0, 7}, {1, 0, 1}, 77, 7},
        {"Complete Sets", {"C", " ", " "}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, 0},
        // Copies in the second part only: the first part's counts are all 0.
        {"Second Part Owned", {"1", "2", " "}, {2, 2, 0}, {2, 7, 0}, {1, 1, 0}, 11, 1},
        // A second part described but not in use (no cards): its counts are not the set's.
        {"Unused Second Part", {"1", "2", " "}, {1, 2, 0}, {1, 7, 0}, {1, 0, 0}, 55, 5},
    };
    write_sets(sets);
    write_values("HKVAL1.DBF", {{1, 100}, {2, 40}, {3, 40}, {4, 50}, {5, 3}});
    write_values("HKVAL2.DBF", {{6, 10}, {7, 999}});
    // Counts: One Card 1 good and 2 mint; Nothing Owned none; Two Parts one
    // excellent at 50 (53.5 cents: 54), three very good at 3 (2.13: 2), two
    // near mint at 10 (20.9: 21). The table is shorter than CARDSSIZE.
    write_quantities("HKCARDS.DBF", {{{1, 0, 0, 0, 2}},
                                     {{0, 0, 0, 0, 0}},
                                     {{0, 0, 0, 0, 0}},
                                     {{0, 0, 1, 0, 0}},
                                     {{0, 3, 0, 0, 0}},
                                     {{0, 0, 0, 2, 0}},
                                     {{0, 0, 0, 0, 9}}});
    // The complete sets were renumbered: set 7 is now record 1, set 9 record 2.
    write_values("HKVALC.DBF", {{1, 1000, 7}, {2, 500, 9}}, true);
    write_quantities("HKCARDC.DBF", {{{0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0}}});
    write_values("HKVALC.OLD", {{9, 0, 0}, {7, 0, 0}}, true);
    write_quantities("HKCARDC.OLD", {{{0, 0, 0, 0, 1}}, {{2, 0, 0, 0, 0}}});
    write_rows(personal_name(), personal_file_fields(), std::vector<int>{}, [](int) {});
    write_rows(personal_totals_name(), personal_totals_fields(), std::vector<int>{0}, [](int) {});
  }
};

TEST_F(SmallUpdateTest, EachSetGetsItsTotalsOrKeepsThem) {
  ASSERT_TRUE(run()) << stopped_at_;
  const std::vector<Totals> after = stored_totals();
  const struct {
    const char* set;
    Totals expected;
  } cases[] = {
      {"One Card", {18 + 2 * 235, 3}},
      {"Nothing Owned", {0, 0}},  // its stale totals cleared
      {"Two Parts", {54 + 3 * 2 + 2 * 21, 6}},
      {"Third Without Second", {18 + 2 * 235, 3}},  // segment 3 follows no segment 2: the set is segment 1
      {"Complete Sets", {2 * 180 + 1175, 3}},
      {"Second Part Owned", {9 * 2348, 9}},  // mint at 999: 2347.65 a copy
      {"Unused Second Part", {18 + 2 * 235, 3}},
  };
  ASSERT_EQ(after.size(), std::size(cases));
  for (std::size_t r = 0; r < after.size(); ++r) EXPECT_EQ(after[r], cases[r].expected) << cases[r].set;
}

// Counts a foreign tool wrote in wider fields: the update stores what the
// set's save stores (the copies summed, negative counts included; the value
// of the positive ones), also where the copies come to 0 or below.
TEST_F(SmallUpdateTest, NegativeCountsGiveTheTotalsTheSaveGives) {
  std::vector<FieldSpec> wide = quantity_file_fields();
  for (FieldSpec& f : wide) f.width = 3;
  const struct {
    Counts5 counts;  // of "One Card", base value 100
    Totals expected;
  } cases[] = {
      {{1, 0, -1, 0, 0}, {18, 0}},
      {{5, 0, 0, 0, -5}, {5 * 18, 0}},
      {{0, 0, 0, 0, -3}, {0, -3}},
      {{0, 0, 0, 0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    write_rows("HKCARDS.DBF", wide, std::vector<Counts5>{c.counts}, [&](const Counts5& q) {
      for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(fld_replace(fld_ref(wide[k].name), q[k]), 0);
    });
    ASSERT_TRUE(run()) << stopped_at_;
    EXPECT_EQ(stored_totals()[0], c.expected) << c.counts[0] << " " << c.counts[4];
  }
}

// The catalogue's records whose totals change are written, each run of
// consecutive ones with one write; a failed write is shown and repeated
// until the totals are there.
std::vector<std::pair<int, int>> catalogue_writes;
bool fail_catalogue_write = false;
ssize_t catalogue_pwrite(int fd, const void* b, size_t n, off_t at) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::error_code ec;
  const bool catalogue = std::filesystem::read_symlink(link, ec).filename().string() == catalog_name();
  const off_t header = 32 + 32 * static_cast<off_t>(set_catalog_fields().size()) + 1;
  off_t record = 1;
  for (const FieldSpec& f : set_catalog_fields()) record += f.width;
  if (catalogue && at >= header) {
    if (fail_catalogue_write) {
      fail_catalogue_write = false;
      errno = EIO;
      return -1;
    }
    catalogue_writes.emplace_back(static_cast<int>((at - header) / record + 1),
                                  static_cast<int>(static_cast<off_t>(n) / record));
  }
  return system_file_ops().pwrite(fd, b, n, at);
}

TEST_F(SmallUpdateTest, ChangedTotalsAreWrittenInRunsAndAFailedWriteIsRepeated) {
  FileOps ops = system_file_ops();
  ops.pwrite = catalogue_pwrite;
  const struct {
    const char* what;
    bool fail;
    std::vector<int> spoilt;  // records whose totals are made wrong after a first update
    std::vector<std::pair<int, int>> writes;
  } cases[] = {
      {"sets 2, 3 and 6", false, {2, 3, 6}, {{2, 2}, {6, 1}}},
      {"nothing to write", false, {}, {}},
      {"the write fails once", true, {1, 7}, {{1, 1}, {7, 1}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run()) << stopped_at_;
    const std::vector<Totals> right = stored_totals();
    ASSERT_GE(tbl_open(catalog_name()), 0);
    for (int r : c.spoilt) {
      tbl_go(r);
      ASSERT_EQ(fld_replace(fld_ref("TOTALCARDS"), 77.0), 0);
      ASSERT_EQ(tbl_write(r), 0);
    }
    tbl_close();
    catalogue_writes.clear();
    fail_catalogue_write = c.fail;
    set_file_ops(ops);
    const bool ran = run(c.fail ? "Enter" : "");
    reset_file_ops();
    ASSERT_TRUE(ran) << c.what << stopped_at_;
    EXPECT_EQ(catalogue_writes, c.writes) << c.what;
    EXPECT_EQ(update_run.records_written, static_cast<int64_t>(c.spoilt.size())) << c.what;
    EXPECT_FALSE(fail_catalogue_write) << c.what;  // the failure happened, was shown, and was repeated
    EXPECT_EQ(stored_totals(), right) << c.what;
  }
}

// A regular set passed without being shown finds the regular quantity table
// even when the walk met the complete sets first (their record was the
// last one loaded into the work file).
TEST_F(SmallUpdateTest, ARegularSetAfterTheCompleteSetsCountsFromTheRegularTable) {
  write_sets({
      {"Complete Sets", {"C", " ", " "}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, 0},
      {"One Card", {"1", " ", " "}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0, 0},
      {"Nothing Owned", {"1", " ", " "}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, 0, 0},
  });
  ASSERT_TRUE(run("Enter")) << stopped_at_;
  EXPECT_EQ(stored_totals(), (std::vector<Totals>{{2 * 180 + 1175, 3}, {18 + 2 * 235, 3}, {0, 0}}));
}

TEST_F(SmallUpdateTest, CompleteSetsRebuildCarriesCountsToTheNewNumbering) {
  ASSERT_TRUE(run("Enter")) << stopped_at_;
  EXPECT_TRUE(saw(1, " Rebuilding COMPLETE SETS file..."));
  EXPECT_FALSE(std::filesystem::exists("HKVALC.OLD"));
  EXPECT_FALSE(std::filesystem::exists("HKCARDC.OLD"));
  EXPECT_EQ(number_at("HKCARDC.DBF", 1, "GOOD"), 2);  // set 7
  EXPECT_EQ(number_at("HKCARDC.DBF", 2, "MINT"), 1);  // set 9
  // Both quantity tables were padded to their configured lengths.
  ASSERT_GE(tbl_open("HKCARDC.DBF"), 0);
  EXPECT_EQ(tbl_reccount(), 4);
  tbl_close();
  ASSERT_GE(tbl_open("HKCARDS.DBF"), 0);
  EXPECT_EQ(tbl_reccount(), 20);
  tbl_close();
  // The complete sets stay the work file, speaking of sets.
  EXPECT_EQ(settings.work.FILENAME, "Complete Sets");
  EXPECT_EQ(settings.work.NO_CARDS[0], 2);
  EXPECT_EQ(settings.item_noun, " SET");
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(SmallUpdateTest, RefusedCatalogueEndsTheRunWithStatusOne) {
  std::ofstream(catalog_name(), std::ios::trunc)
      << "not a table at all, but long enough to be read as a header....";
  try {
    run("Enter Enter");
    FAIL() << "the run went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

}  // namespace
