// Loading the configuration at start and writing it back at exit.
#include <sys/stat.h>

#include "core/card_memory.h"
#include "core/main_menu.h"
#include "core/main_screen.h"
#include "core/services.h"
#include "core/start_up.h"
#include "program_fixture.h"

namespace {

class StartUpTest : public ProgramDirTest {
 protected:
  void start() {
    wn_startup();
    start_up(1, argv());
  }
  ScriptedSession session_;
};

TEST_F(StartUpTest, SettingsComeFromBothTables) {
  Record user = default_user_config();
  user["DATADIR"] = " ";
  Record ed = default_edition_config();
  ed["FILENAME"] = "Q";
  write_configs(user, ed);
  start();
  EXPECT_EQ(settings.PRINTER, "SCRN");
  EXPECT_EQ(settings.DATADIR, "C");  // blank: the current drive
  EXPECT_FLOAT_EQ(settings.FSDOLLARS, 1.0f);
  EXPECT_EQ(settings.PRTFILE, "REPORT  ");  // texts as stored, blanks included
  EXPECT_EQ(settings.FF, "Y");
  EXPECT_EQ(settings.work.FILENAME, "Q");  // trailing blanks removed
  EXPECT_EQ(settings.work.NO_CARDS[0], 396);
  EXPECT_EQ(settings.MAXCARDS, 1724);
  EXPECT_EQ(settings.item_noun, "CARD");
  ASSERT_NE(card_table.entries, nullptr);
  EXPECT_EQ(card_table.size, 1724);
  EXPECT_EQ(tbl_selected(), -1);  // no table stays open
}

TEST_F(StartUpTest, WholeNumbersAreTruncatedAndTheNounFollowsTheValueFile) {
  // Fields with decimals, as an edited configuration may carry them.
  std::vector<FieldSpec> fields = edition_config_fields();
  for (FieldSpec& f : fields)
    if (f.name == "SORTORDER" || f.name == "PERSORT" || f.name == "YEAR") f.width = 6, f.decimals = 1;
  const struct {
    const char* valfile;
    const char* noun;
  } nouns[] = {{"C", " SET"}, {"1", "CARD"}, {" ", "CARD"}};
  for (const auto& n : nouns) {
    Record ed = default_edition_config();
    ed["SORTORDER"] = "2.9";
    ed["PERSORT"] = "1.5";
    ed["YEAR"] = "1991.7";
    ed["VALFILE1"] = n.valfile;
    write_table(user_config_name(), user_config_fields(), default_user_config());
    write_table(edition_config_name(), fields, ed);
    start();
    EXPECT_EQ(settings.SORTORDER, 2);
    EXPECT_EQ(settings.PERSORT, 1);
    EXPECT_EQ(settings.YEAR, 1991);
    EXPECT_EQ(settings.item_noun, n.noun) << n.valfile;
  }
}

TEST_F(StartUpTest, SaveWritesBothTablesFromMemory) {
  write_configs();
  start();
  settings.PRINTER = "FILE";
  settings.FF = "N";
  settings.FSDOLLARS = 2.5f;
  settings.work.FILENAME = "1990-91 Upper Deck";
  settings.work.VALFILE[1] = "1";
  settings.work.NO_CARDS[1] = 100;
  settings.SORTORDER = 3;
  // Something else in the edition record on disk must not survive: the record
  // is written entirely from memory.
  int ref = tbl_open(edition_config_name());
  ASSERT_GE(ref, 0);
  tbl_go(1);
  EXPECT_EQ(fld_replace(fld_ref("PCTVAL"), 777.0), 0);
  ASSERT_EQ(tbl_write(1), 0);
  tbl_close();

  save_settings();
  Record user = read_record(user_config_name());
  EXPECT_EQ(user["PRINTER"], "FILE");
  EXPECT_EQ(user["DATADIR"], "C");  // the blank became the current drive and is written back
  EXPECT_EQ(user["FF"], "N");
  EXPECT_EQ(user["FSDOLLARS"], " 2.50");
  Record ed = read_record(edition_config_name());
  EXPECT_EQ(ed["FILENAME"].substr(0, 19), "1990-91 Upper Deck ");
  EXPECT_EQ(ed["PCTVAL"], " 50");
  EXPECT_EQ(ed["SORTORDER"], "3");
  EXPECT_EQ(ed["NO_CARDS2"], "  100");
  EXPECT_EQ(ed["VALFILE2"], "1");
  EXPECT_EQ(card_table.entries, nullptr);
  EXPECT_EQ(tbl_selected(), -1);
}

TEST_F(StartUpTest, MissingConfigurationEndsWithStatus1AndAMessage) {
  write_table(user_config_name(), user_config_fields(), default_user_config());
  session_->push_keys("Enter");
  try {
    start();
    FAIL() << "the run went on without its edition configuration";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_NE(table_messages().find("TALHNDH.CFG"), std::string::npos) << table_messages();
}

TEST_F(StartUpTest, MaxcardsOutsideItsRangeIsRefused) {
  Record ed = default_edition_config();
  ed["MAXCARDS"] = "1";
  write_configs(default_user_config(), ed);
  session_->push_keys("Enter");
  try {
    start();
    FAIL() << "a card table of one entry was accepted";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_NE(table_messages().find("MAXCARDS in TALHNDH.CFG is 1"), std::string::npos);
}

TEST_F(StartUpTest, AMissingFieldIsNamed) {
  std::vector<FieldSpec> fields = user_config_fields();
  fields.pop_back();  // no FF
  write_table(user_config_name(), fields, {{"PRINTER", "SCRN"}});
  write_table(edition_config_name(), edition_config_fields(), default_edition_config());
  session_->push_keys("Enter");
  try {
    start();
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_NE(table_messages().find("TALHND.CFG: the field FF is missing."), std::string::npos);
}

// A pack, record removal or index build killed before its rename leaves its
// new file (the table's name with ".$$$") beside the table. The next start
// removes those of the edition's own tables and indexes, in the program
// directory and on the data drive, beside a linked table's target too, and
// nothing else.
TEST_F(StartUpTest, LeftoversOfAKilledRewriteGoAtTheNextStart) {
  namespace fs = std::filesystem;
  Record user = default_user_config();
  user["DATADIR"] = "D";
  write_configs(user);
  fs::create_directories("dosdevices");
  fs::create_directories("data");
  fs::create_directories("kept");
  fs::create_symlink("../data", "dosdevices/d:");
  std::ofstream("kept/HKCARDC.DBF") << "table";
  fs::create_symlink("kept/HKCARDC.DBF", "HKCARDC.DBF");
  const std::vector<std::string> leftovers = {
      "HPERSON.DBF.$$$",      "HPERSON1.NDX.$$$",     "hkcards.dbf.$$$",     "TALHNDH.CFG.$$$",
      "data/TALHNDH.TOT.$$$", "data/HPERSON.TOT.$$$", "kept/HKCARDC.DBF.$$$"};
  const std::vector<std::string> kept = {"NOTES.TXT.$$$",    // not a table of the edition
                                         "MYSETS.DBF.$$$",   // a table, but not the edition's
                                         "HPERSON.DBF.bak",  // not the rewrite's name
                                         "HPERSON.DBF.tmp",  // nor this
                                         "data/OTHER.DBF.$$$",
                                         "HKCARDC.DBF.$$$"};  // beside the link, not its target
  for (const std::string& name : leftovers) std::ofstream(name) << "half a table";
  for (const std::string& name : kept) std::ofstream(name) << "someone else's";
  fs::create_directories("HKVAL1.DBF.$$$");  // not a plain file: left alone

  start();
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::is_directory("HKVAL1.DBF.$$$"));
  EXPECT_TRUE(fs::is_symlink("HKCARDC.DBF"));
  EXPECT_EQ(settings.PRINTER, "SCRN");  // the start went on as usual
}

// A data drive that is not ready is passed over without asking for it.
TEST_F(StartUpTest, LeftoverRemovalAsksNothingOfADriveThatIsNotReady) {
  Record user = default_user_config();
  user["DATADIR"] = "Q";
  write_configs(user);
  std::ofstream("HPERSON.DBF.$$$") << "half a table";
  start();  // no keys: a request for the diskette would run out of them
  EXPECT_FALSE(std::filesystem::exists("HPERSON.DBF.$$$"));
  EXPECT_FALSE(critical_error.pending);
}

TEST_F(StartUpTest, StartedElsewhereByFullPathRunsInItsOwnDirectory) {
  write_configs();
  std::filesystem::create_directories("elsewhere");
  std::filesystem::current_path("elsewhere");
  start();
  EXPECT_EQ(std::filesystem::current_path(), dir_);
  EXPECT_EQ(settings.PRINTER, "SCRN");
}

TEST_F(StartUpTest, NotFoundInItsDirectoryEitherPrintsTheSwitchMessage) {
  std::filesystem::create_directories("elsewhere");
  std::filesystem::current_path("elsewhere");
  argv0_ = "/nonexistent/TALHNDH.EXE";
  argv_[0] = argv0_.data();
  try {
    start();
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_NE(vid_console_text().find("Switch to the program directory prior to running TALHNDH.EXE."),
            std::string::npos);
}

}  // namespace
