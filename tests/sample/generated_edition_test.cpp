// The sample program directory: every invariant holds, the content is what a
// collector expects to find, and generation is deterministic.
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "sample_fixture.h"

namespace sample_test {
namespace {

// All tests in this suite share one generated directory, made with default options. Those options
// give a fresh installation with nothing owned. The dbfread test also writes its script and output
// files into this directory.
class GeneratedEdition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    generate(dir_->path(), {});
  }
  static void TearDownTestSuite() { delete dir_; }
  static TempDir* dir_;
};
TempDir* GeneratedEdition::dir_ = nullptr;

// A fresh installation must pass every check, including the index dump. It must list at least 500
// players and own no cards.
TEST_F(GeneratedEdition, PassesEveryCheckIncludingIndexDump) {
  CheckResult r = check_edition(dir_->path(), current_edition(), {index_dump()});
  EXPECT_TRUE(r.ok()) << problems_of(r);
  EXPECT_GE(r.players, 500);
  EXPECT_EQ(r.owned_cards, 0);
}

// The catalogue must cover decades of sets, many makers, sets with several segments, and sets of
// over a thousand cards.
TEST_F(GeneratedEdition, CatalogueSpansTheYearsWithLargeMultiSegmentSets) {
  std::string tot = *dir_ / "TALHNDH.TOT";
  int32_t n = count_of(tot);
  EXPECT_GE(n, 41);  // forty sets and the complete-sets entry
  int oldest = 9999, newest = 0, multi = 0, over_thousand = 0, complete_entries = 0;
  std::set<std::string> names, makers;
  for (int32_t r = 1; r <= n; ++r) {
    names.insert(get_field(tot, r, "FILENAME"));
    // SETVALFIL1 "C" marks the complete-sets entry. It is counted and then skipped, because the
    // year, maker and segment checks below apply only to regular sets.
    if (get_field(tot, r, "SETVALFIL1") == "C") {
      ++complete_entries;
      EXPECT_GE(std::stoi(get_field(tot, r, "SETNOCARD1")), 30);
      continue;
    }
    int year = std::stoi(get_field(tot, r, "SETYEAR"));
    oldest = std::min(oldest, year);
    newest = std::max(newest, year);
    makers.insert(get_field(tot, r, "MAKER"));
    int cards = 0;
    // A set's size is the sum of its three segment counts. A nonzero second count means the set
    // runs over more than one segment.
    for (const char* f : {"SETNOCARD1", "SETNOCARD2", "SETNOCARD3"}) cards += std::stoi(get_field(tot, r, f));
    if (std::stoi(get_field(tot, r, "SETNOCARD2")) > 0) ++multi;
    if (cards > 1000) ++over_thousand;
  }
  // Because names is a set, this equality proves that no two catalogue records share a FILENAME.
  EXPECT_EQ(names.size(), static_cast<size_t>(n));
  EXPECT_EQ(complete_entries, 1);
  EXPECT_LT(oldest, 1960);
  EXPECT_EQ(newest, 1991);
  EXPECT_GE(multi, 1);
  EXPECT_GE(over_thousand, 1);
  for (const char* m : {"Parkhurst", "Topps", "O-Pee-Chee", "Pro Set", "Score", "Upper Deck"})
    EXPECT_TRUE(makers.count(m)) << m;
  // The set-name table and the complete-set value table must hold the same number of records.
  EXPECT_EQ(count_of(*dir_ / "HKSETS.DBF"), count_of(*dir_ / "HKVALC.DBF"));
}

// These are the user and edition settings that a newly installed directory must hold.
TEST_F(GeneratedEdition, SettingsOfAFreshInstallation) {
  std::string user = *dir_ / "TALHND.CFG", ed = *dir_ / "TALHNDH.CFG";
  const std::map<std::string, std::string> user_fields = {
      {"PRINTER", "SCRN"}, {"DATADIR", ""}, {"FSDOLLARS", "1.00"}, {"PRTFILE", "REPORT"}, {"FF", "Y"}};
  for (const auto& [field, value] : user_fields) EXPECT_EQ(get_field(user, 1, field), value) << field;
  const std::map<std::string, std::string> ed_fields = {{"YEAR", "1991"}, {"MAXCARDS", "1724"},
                                                        {"PCTVAL", "50"}, {"SORTORDER", "1"},
                                                        {"PERSORT", "1"}, {"VALFILE1", "1"}};
  for (const auto& [field, value] : ed_fields) EXPECT_EQ(get_field(ed, 1, field), value) << field;
  // CARDSSIZE and CARDCSIZE must equal the record counts of the two quantity tables. The checker
  // reports any difference, as CardsSizeMustMatchTheQuantityTable shows.
  EXPECT_EQ(get_field(ed, 1, "CARDSSIZE"), std::to_string(count_of(*dir_ / "HKCARDS.DBF")));
  EXPECT_EQ(get_field(ed, 1, "CARDCSIZE"), std::to_string(count_of(*dir_ / "HKCARDC.DBF")));
  EXPECT_GE(std::stoi(get_field(ed, 1, "NO_CARDS1")) + std::stoi(get_field(ed, 1, "NO_CARDS2")), 100);
  EXPECT_EQ(count_of(*dir_ / "HPERSON.DBF"), 0);
  EXPECT_EQ(get_field(*dir_ / "HPERSON.TOT", 1, "TOTALVALUE"), "0");
  // An empty collection: the quantity tables hold blank records only.
  EXPECT_EQ(get_field(*dir_ / "HKCARDS.DBF", 1, "MINT"), "");
}

// The tables are cross-checked with an independent DBF reader. The test is skipped, not failed,
// when python3 or the dbfread module is missing.
TEST_F(GeneratedEdition, EveryTableReadsWithDbfread) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  std::string script = *dir_ / "read.py";
  // For every .DBF, .CFG and .TOT file, the script prints the base name and the number of records
  // that dbfread reads with the cp437 encoding.
  std::ofstream(script) << "import sys, glob, os\n"
                           "from dbfread import DBF\n"
                           "for f in sorted(glob.glob(os.path.join(sys.argv[1], '*'))):\n"
                           "    if f.endswith(('.DBF', '.CFG', '.TOT')):\n"
                           "        print(os.path.basename(f), len(list(DBF(f, encoding='cp437'))))\n";
  std::string out = *dir_ / "read.txt";
  int rc =
      std::system(("/usr/bin/python3 '" + script + "' '" + dir_->path() + "' > '" + out + "' 2>&1").c_str());
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The missing-module check comes before the status check. A missing module makes python exit
  // nonzero, which would otherwise fail the test instead of skipping it.
  if (text.find("No module named") != std::string::npos) GTEST_SKIP() << "python3-dbfread is not installed";
  ASSERT_EQ(rc, 0) << text;
  for (const char* t :
       {"TALHND.CFG", "TALHNDH.CFG", "TALHNDH.TOT", "HKVAL1.DBF", "HKVALC.DBF", "HKCARDS.DBF", "HKCARDC.DBF",
        "HKPLAYER.DBF", "HKSETS.DBF", "HKSTARS.DBF", "HPERSON.DBF", "HPERSON.TOT"}) {
    // The trailing newline stops one count from matching the start of a longer one. For example,
    // "HKCARDS.DBF 12" cannot match a line reading "HKCARDS.DBF 123".
    std::string line = std::string(t) + " " + std::to_string(count_of(*dir_ / t)) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << "dbfread gave:\n" << text << "expected " << line;
  }
}

// The demo collection fills a number of sets and personal records, and every stored total must
// agree with the tables it fills.
TEST(DemoCollection, TotalsAgreeWithTheTablesItFills) {
  TempDir dir;
  generate(dir.path(), {1, true});
  CheckResult r = check_edition(dir.path(), current_edition(), {index_dump()});
  EXPECT_TRUE(r.ok()) << problems_of(r);
  EXPECT_GT(r.owned_cards, 1000);
  std::string tot = dir / "TALHNDH.TOT";
  int owned_sets = 0;
  bool complete_owned = false;
  for (int32_t rec = 1; rec <= count_of(tot); ++rec) {
    if (get_field(tot, rec, "TOTALCARDS") == "0") continue;
    ++owned_sets;
    complete_owned |= get_field(tot, rec, "SETVALFIL1") == "C";
  }
  EXPECT_EQ(owned_sets, 13);  // a dozen sets and some complete sets
  EXPECT_TRUE(complete_owned);
  EXPECT_EQ(count_of(dir / "HPERSON.DBF"), 12);
  EXPECT_NE(get_field(dir / "HPERSON.TOT", 1, "TOTALVALUE"), "0");
}

TEST(DemoCollection, TotalsUseRoundedOneCopyValues) {
  SampleEdition e = build({1, true});
  // Recompute one owned set by hand from the layout: base x factor, rounded, x count.
  for (const SampleSet& set : e.catalog) {
    // Unowned sets and the complete-sets entry are skipped, so only regular sets with stored
    // totals are recomputed.
    if (set.total_cards == 0 || set.seg[0].letter == 'C') continue;
    int64_t value = 0;
    const int factors[5] = {18, 71, 107, 209, 235};
    for (const SampleSegment& g : set.seg) {
      for (int32_t i = 0; i < g.count; ++i) {
        // beg_card and beg are 1-based record numbers, hence the -1. Only values[0] is read,
        // because hockey has a single value table.
        const SampleCounts& q = e.quantities[static_cast<size_t>(g.beg_card + i - 1)];
        int64_t base = e.values[0][static_cast<size_t>(g.beg + i - 1)].base;
        // For example, base 100 and one copy in condition 4 add (100 × 235 + 50) / 100 = 235
        // cents.
        for (size_t k = 0; k < 5; ++k) value += q[k] * ((base * factors[k] + 50) / 100);
      }
    }
    EXPECT_EQ(set.total_value, value) << set.name;
  }
}

// Scale 3 triples every regular set and every quantity record but keeps a single complete-sets
// entry. A 41-entry catalogue at scale 1 therefore gives 3 × 40 + 1 = 121 sets.
TEST(ScaledCatalogue, KeepsEveryInvariantWithDistinctNames) {
  TempDir dir;
  generate(dir.path(), {3, false});
  CheckResult r = check_edition(dir.path(), current_edition(), {index_dump()});
  EXPECT_TRUE(r.ok()) << problems_of(r);
  SampleEdition one = build({1, false});
  EXPECT_EQ(r.sets, 3 * (static_cast<int>(one.catalog.size()) - 1) + 1);
  EXPECT_EQ(count_of(dir / "HKCARDS.DBF"), 3 * static_cast<int32_t>(one.quantities.size()));
}

// Baseball must get its own program and table names and all three value tables, and no
// hockey-named file may appear.
TEST(OtherEditions, UseTheirOwnNamesAndValueTables) {
  // Baseball has three value tables: sets then start in one and continue in the next.
  const Edition& baseball = *find_edition(1);
  TempDir dir;
  generate(dir.path(), {1, true}, baseball);
  CheckResult r = check_edition(dir.path(), baseball, {});
  EXPECT_TRUE(r.ok()) << problems_of(r);
  for (const char* f : {"TALHNDB.CFG", "TALHNDB.TOT", "TALHNDB1.NDX", "BBVAL1.DBF", "BBVAL2.DBF",
                        "BBVAL3.DBF", "BBCARDS.DBF", "BPERSON.TOT"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  // The absence of HKVAL1.DBF shows that hockey names do not leak into another edition's
  // directory.
  EXPECT_FALSE(fs::exists(dir / "HKVAL1.DBF"));
}

// Files of two runs, compared byte by byte, header dates included.
std::string content(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two runs with the same arguments must produce byte-identical files.
TEST(Generator, SameArgumentsGiveIdenticalTables) {
  TempDir a, b;
  for (const TempDir* d : {&a, &b}) {
    std::string cmd = "'" + generator() + "' '" + d->path() + "' --demo --scale 2 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  int files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(a.path())) {
    ++files;
    fs::path other = fs::path(b.path()) / e.path().filename();
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_TRUE(content(e.path()) == content(other)) << e.path().filename();
  }
  // The exact count of 15 fixes how many files a run writes, so an extra file in b's run, or a
  // missing one, is caught.
  EXPECT_EQ(files, 15);
}

TEST(Generator, RefusesToOverwriteACollectionAndBadArguments) {
  TempDir dir;
  std::string run = "'" + generator() + "' ";
  ASSERT_EQ(std::system((run + "'" + dir.path() + "' --demo > /dev/null").c_str()), 0);
  // The demo collection's TOTALCARDS is kept so the end of the test can show that --force really
  // replaced it.
  std::string mint = get_field(dir / "HPERSON.TOT", 1, "TOTALCARDS");
  struct Case {
    std::string args;
    bool ok;
  };
  // The cases that aim at /new use a directory holding no collection, so each of them fails only
  // because of its argument.
  const Case cases[] = {
      {"'" + dir.path() + "'", false},  // holds a collection
      {"'" + dir.path() + "' --force", true},
      {"'" + dir.path() + "/new' --scale 0", false},
      {"'" + dir.path() + "/new' --scale 9999", false},
      {"'" + dir.path() + "/new' --edition 7", false},
      {"", false},
      {"'" + dir.path() + "/new' --data /nonexistent", false},
  };
  for (const Case& c : cases) {
    // Standard error is discarded as well, since the failing cases print usage or error text
    // there.
    int rc = std::system((run + c.args + " > /dev/null 2>&1").c_str());
    EXPECT_EQ(rc == 0, c.ok) << c.args;
  }
  // --force wrote a fresh, empty collection over the demo one.
  EXPECT_EQ(get_field(dir / "HPERSON.TOT", 1, "TOTALCARDS"), "0");
  EXPECT_NE(mint, "0");
}

// Help asked for is an answer (standard output, status 0); a wrong option is
// an error (the usage on standard error, status 2).
TEST(Generator, HelpOnStandardOutputUsageErrorsOnStandardError) {
  // Each case writes standard output and standard error to separate files, so it can check which
  // stream got the usage text.
  TempDir dir;
  const struct {
    const char* args;
    int status;
    bool on_stdout;
  } cases[] = {
      {"--help", 0, true},
      {"-h", 0, true},
      {"--bogus", 2, false},
      {"", 2, false},
  };
  for (const auto& c : cases) {
    const std::string out = dir / "out", err = dir / "err";
    int rc = std::system(("'" + generator() + "' " + c.args + " >'" + out + "' 2>'" + err + "'").c_str());
    // WEXITSTATUS is only meaningful after a normal exit, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(rc)) << c.args;
    EXPECT_EQ(WEXITSTATUS(rc), c.status) << c.args;
    const std::string shown = content(c.on_stdout ? out : err), other = content(c.on_stdout ? err : out);
    // rfind with position 0 only matches at the start, so this requires the shown stream to begin
    // with the usage line.
    EXPECT_EQ(shown.rfind("usage: talhnd_sample <dir>", 0), 0u) << c.args << ": " << shown;
    EXPECT_EQ(other, "") << c.args;
  }
}

// A malformed source row must produce an error that names the file and line it came from.
TEST(Sources, ErrorsNameTheFileAndLine) {
  TempDir dir;
  for (const auto& e : fs::directory_iterator(hockey_data()))
    fs::copy(e.path(), dir / e.path().filename().string());
  SampleSources src;
  std::string error;
  ASSERT_TRUE(load_sample_sources(dir.path(), &src, &error)) << error;
  // The first load succeeded on this copy, so the failure of the second load can only come from
  // the appended row.
  std::ofstream(dir / "sets.csv", std::ios::app) << "1991,Topps,Broken,1,12+x,N\n";
  EXPECT_FALSE(load_sample_sources(dir.path(), &src, &error));
  EXPECT_NE(error.find("sets.csv:"), std::string::npos) << error;
}

TEST(Sources, BuildRefusesWhatWouldBreakTheProgram) {
  SampleSources good;
  std::string error;
  ASSERT_TRUE(load_sample_sources(hockey_data(), &good, &error)) << error;
  struct Case {
    const char* what;
    // Each spoil lambda changes one thing in a fresh copy of the sound hockey lists.
    void (*spoil)(SampleSources&);
    const char* message;
  };
  const Case cases[] = {
      {"player without cards",
       [](SampleSources& s) {
         s.players.push_back({"Nobody", "Ann", 1956, 1956, 0, false});
       },
       "has no card"},
      {"name over 28",
       [](SampleSources& s) {
         s.players.push_back({"Abcdefghijklmnopq", "Abcdefghijklm", 1990, 1991, 0, false});
       },
       "too long"},
      {"two players of one name", [](SampleSources& s) { s.players.push_back(s.players.front()); },
       "two players"},
      {"set reaching MAXCARDS",
       [](SampleSources& s) {
         // 1000 + 724 = 1724, the MAXCARDS of the fresh settings. The build refuses this, because
         // a set must stay below MAXCARDS.
         s.sets.back().segments = {1000, 724};
       },
       "MAXCARDS"},
      {"unknown work file", [](SampleSources& s) { s.settings.work_file = "1991-92 Nothing"; },
       "not in the catalogue"},
      {"39 stars", [](SampleSources& s) { s.stars.pop_back(); }, "stars"},
  };
  for (const Case& c : cases) {
    SampleSources src = good;
    c.spoil(src);
    SampleEdition e;
    // The error string is reused from case to case. Each message is checked right after its own
    // failed build.
    EXPECT_FALSE(build_sample(src, current_edition(), {}, &e, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace sample_test

namespace sample_test {
namespace {

// In --check mode the generator reports through its exit status: 0 for a sound directory, nonzero
// once a problem is found.
TEST(Generator, CheckModeReportsThroughItsExitStatus) {
  TempDir dir;
  std::string run = "'" + generator() + "' '" + dir.path() + "'";
  ASSERT_EQ(std::system((run + " --demo > /dev/null").c_str()), 0);
  EXPECT_EQ(std::system((run + " --check > /dev/null").c_str()), 0);
  // Setting MINT in the first quantity record without updating any stored total puts the totals
  // out of step with the tables.
  set_field(dir / "HKCARDS.DBF", 1, "MINT", "2");
  EXPECT_NE(std::system((run + " --check > /dev/null").c_str()), 0);
}

}  // namespace
}  // namespace sample_test
