// The checker catches a broken directory: each case spoils one thing in a
// copy of a sound sample and expects the problem that names it.
#include <cctype>

#include "sample_fixture.h"

namespace sample_test {
namespace {

// Every test gets its own copy of one generated sample. The sample is generated once per suite
// into pristine_, with the same {1, true} options the demo-collection test uses. Each test then
// copies it into dir_, so a field spoiled in one test never reaches the next.
class BrokenEdition : public ::testing::Test {
 protected:
  // Generating is the slow step, so it runs once for the whole suite; after that, each test only
  // pays for copying the files.
  static void SetUpTestSuite() {
    pristine_ = new TempDir;
    generate(pristine_->path(), {1, true});
  }
  static void TearDownTestSuite() { delete pristine_; }
  // The directory iterator is not recursive, so only the top-level entries of the sample are
  // copied into this test's dir_.
  void SetUp() override {
    for (const auto& e : fs::directory_iterator(pristine_->path()))
      fs::copy(e.path(), dir_ / e.path().filename().string(), fs::copy_options::overwrite_existing);
  }
  // The checker runs with the hockey edition and the index-dump option. All its problems come back
  // as one string, and an empty string means none were found.
  std::string check() {
    CheckResult r = check_edition(dir_.path(), current_edition(), {index_dump()});
    return problems_of(r);
  }
  // The suite owns this pointer. SetUpTestSuite creates it and TearDownTestSuite deletes it, so it
  // outlives each test's own dir_.
  static TempDir* pristine_;
  TempDir dir_;
};
TempDir* BrokenEdition::pristine_ = nullptr;

// This baseline keeps the spoil cases meaningful. If the untouched copy already reported a
// problem, a substring match in IsReported could succeed on a problem that the spoil did not
// cause.
TEST_F(BrokenEdition, SoundCopyHasNoProblems) { EXPECT_EQ(check(), ""); }

// Each case writes value into field of one record of file, and then expects the reported problems
// to contain expected.
struct Spoil {
  const char* what;
  const char* file;
  int32_t recno;  // 0: the last record
  const char* field;
  const char* value;
  const char* expected;  // part of the problem the checker must report
};

// Each case changes exactly one field. The expected text is matched as a substring, so it only
// needs to be a fragment that no other problem message contains.
const Spoil kSpoils[] = {
    {"segment past its value table", "TALHNDH.TOT", 1, "SETBEG1", "99999", "runs outside HKVAL1.DBF"},
    {"segment past its quantity table", "TALHNDH.TOT", 2, "SETBEGCRD1", "99999", "runs outside HKCARDS.DBF"},
    {"two sets share quantity records", "TALHNDH.TOT", 2, "SETBEGCRD1", "1", "belong to two sets"},
    {"set too large for the card table", "TALHNDH.CFG", 1, "MAXCARDS", "100", "not below MAXCARDS"},
    {"name number past the name table", "HKVAL1.DBF", 1, "PLAYER", "9999", "outside HKPLAYER.DBF"},
    {"complete set past the set names", "HKVALC.DBF", 1, "PLAYER", "999", "outside HKSETS.DBF"},
    {"display name over 28", "HKPLAYER.DBF", 0, "LNAME", "Yzerman-Yzerman-Yzer", "longer than 28"},
    {"players out of order", "HKPLAYER.DBF", 1, "LNAME", "Zzyzx", "out of last-name order"},
    {"player after the others", "HKPLAYER.DBF", 0, "SCARDNO", "    ", "is a player after"},
    {"range too short", "HKPLAYER.DBF", 2, "SET2", "1", "SET1/SET2"},
    {"DUP without second record", "HKPLAYER.DBF", 1, "DUP", "X", "without a second record"},
    {"second record's position wrong", "HKPLAYER.DBF", 0, "SCARDNO", "3", "lie elsewhere"},
    {"stale index order", "TALHNDH.TOT", 1, "SETYEAR", "1999", "TALHNDH1.NDX: record"},
    {"set total out of step", "HKCARDS.DBF", 1, "GOOD", "1", "the tables give"},
    {"complete-set total out of step", "HKCARDC.DBF", 2, "MINT", "3", "the tables give"},
    {"personal totals out of step", "HPERSON.TOT", 1, "TOTALCARDS", "5", "HPERSON.DBF gives"},
    {"work file segments differ", "TALHNDH.CFG", 1, "BEG_NO1", "1", "differs from the catalogue"},
    {"work file missing", "TALHNDH.CFG", 1, "FILENAME", "1999-00 Nothing", "is not in the catalogue"},
    {"set name shadowed by a longer one", "TALHNDH.TOT", 1, "FILENAME", "1952-53 Parkhurst Gold",
     "is shadowed"},
    {"second complete-sets entry", "TALHNDH.TOT", 1, "SETVALFIL1", "C", "one complete-sets entry"},
    {"bad printer", "TALHND.CFG", 1, "PRINTER", "LPT9", "PRINTER"},
};

// The parameterised suite inherits the fixture, so every spoil case starts from a fresh copy of
// the sound sample.
class SpoiledEdition : public BrokenEdition, public ::testing::WithParamInterface<Spoil> {};

TEST_P(SpoiledEdition, IsReported) {
  const Spoil& s = GetParam();
  std::string path = dir_ / s.file;
  // A recno of 0 is turned into count_of(path), the last record. For example, a player table of
  // 600 records gets record 600 spoiled.
  set_field(path, s.recno ? s.recno : count_of(path), s.field, s.value);
  std::string problems = check();
  // When a case fails, the message shows its description and every problem that was reported, so a
  // changed message text is easy to spot.
  EXPECT_NE(problems.find(s.expected), std::string::npos) << s.what << ", got:\n" << problems;
}

// GoogleTest test names may hold only letters, digits and underscores. Every other character of
// what becomes '_', so "DUP without second record" gives DUP_without_second_record. Two cases
// whose what strings map to the same name would collide.
INSTANTIATE_TEST_SUITE_P(Cases, SpoiledEdition, ::testing::ValuesIn(kSpoils),
                         [](const ::testing::TestParamInfo<Spoil>& param_info) {
                           std::string name;
                           for (const char* c = param_info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// The appended record makes HKCARDS.DBF one record longer than the CARDSSIZE stored in
// TALHNDH.CFG, and the checker must report that the two differ.
TEST_F(BrokenEdition, CardsSizeMustMatchTheQuantityTable) {
  ASSERT_GE(tbl_open(dir_ / "HKCARDS.DBF"), 0);
  ASSERT_EQ(tbl_write(0), 0);  // one record more than CARDSSIZE
  tbl_close();
  EXPECT_NE(check().find("CARDSSIZE is not the length"), std::string::npos);
}

// The stars table must hold exactly forty records. Removing the range 40..40 deletes only the last
// one, which leaves the 39 named in the message.
TEST_F(BrokenEdition, StarsMustBeForty) {
  ASSERT_GE(tbl_open(dir_ / "HKSTARS.DBF"), 0);
  ASSERT_EQ(tbl_remove_range(40, 40), 0);
  tbl_close();
  EXPECT_NE(check().find("HKSTARS.DBF: holds 39 records"), std::string::npos);
}

TEST_F(BrokenEdition, FieldOfTheWrongWidthIsNamed) {
  // A quantity table rebuilt with wider count fields is still a table, but not
  // the one the program rewrites without reading.
  std::vector<FieldSpec> wide = quantity_file_fields();
  // Index 4 of the quantity layout is the field the message names as MINT. Changing its width from
  // 1 to 3 turns its type from N1.0 into N3.0.
  wide[4].width = 3;
  // HKCARDC.DBF is recreated with the wider layout in place of the copied one.
  ASSERT_EQ(tbl_create(dir_ / "HKCARDC.DBF", wide), 0);
  EXPECT_NE(check().find("HKCARDC.DBF: field MINT is N3.0, not N1.0"), std::string::npos);
}

// A table that is absent must be reported by name, not make the checker stop.
TEST_F(BrokenEdition, MissingTableIsReported) {
  fs::remove(dir_ / "HKSETS.DBF");
  EXPECT_NE(check().find("HKSETS.DBF: cannot be opened"), std::string::npos);
}

TEST(DisplayName, ComposedAsTheProgramDoes) {
  struct Case {
    const char *scardno, *first, *last, *shown;
  };
  // A blank SCARDNO gives the trimmed first name, one blank, and the trimmed last name. Any other
  // prefix is kept whole, all four characters, followed by one blank. So "TM  " gives "TM" plus
  // three blanks before "Boston Bruins".
  const Case cases[] = {
      {"    ", "Wayne          ", "Gretzky             ", "Wayne Gretzky"},
      {"TM  ", "Boston", "Bruins", "TM   Boston Bruins"},           // the prefix keeps its blanks
      {"XPO ", "Stanley Cup", "Playoffs", "Stanley Cup Playoffs"},  // X: kept in the table, not shown
      {" AS ", "All-Star", "Game", " AS  All-Star Game"},           // a letter after a blank still counts
      {"1189", "Wayne", "Gretzky", "1189 Wayne Gretzky"},
      {"    ", "J              ", "Doe", "J Doe"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compose_display_name(c.scardno, c.first, c.last), c.shown) << c.scardno;
}

// Each condition k multiplies the base by a percentage factor and rounds half up to a whole cent.
// For base 100 the results are the factors 18, 71, 107, 209 and 235 themselves.
TEST(OneCopyValue, RoundsEachConditionToAWholeCentHalfUp) {
  struct Case {
    int64_t base;
    int64_t cents[5];
  };
  const Case cases[] = {
      {100, {18, 71, 107, 209, 235}},
      {25, {5, 18, 27, 52, 59}},        // 4.5, 17.75, 26.75, 52.25, 58.75
      {150, {27, 107, 161, 314, 353}},  // 160.5 rounds up
      {0, {0, 0, 0, 0, 0}},
  };
  // Condition 0 takes the smallest factor and condition 4 the largest. That is why the closing
  // check expects 18 + 2 × 235 = 488.
  for (const Case& c : cases) {
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(sample_copy_value(c.base, k), c.cents[k]) << c.base << " condition " << k;
  }
  // One good and two mint copies of a one-dollar card.
  EXPECT_EQ(sample_copy_value(100, 0) + 2 * sample_copy_value(100, 4), 488);
}

}  // namespace
}  // namespace sample_test
