// talhnd-import run as the collector runs it, over sample collections: the
// export read back as the identity, bad input refused whole, the lock, an
// added set seen by the program's own screens and by other dBASE readers,
// prices against an independent recomputation, and the tool killed at every
// file change of an import.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/money.h"
#include "editions/data_files.h"
#include "lock_holder.h"
#include "platform/table/table.h"
#include "program_fixture.h"
#include "reliability_support.h"

namespace fs = std::filesystem;
using reliability::check_directory;
using reliability::compare_directories;
using reliability::join;
using reliability::read_text;
using reliability::snapshot;

namespace {

// Outcome of one child process: status is the exit code, or -1 when the child did not exit
// normally; killed is true only when SIGKILL ended it; out and err hold what it wrote to stdout
// and stderr.
struct ToolRun {
  int status = -1;
  bool killed = false;
  std::string out, err;
};

// Runs a program with arguments (and extra environment), its output kept.
ToolRun run(const std::string& exe, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}) {
  ToolRun r;
  // The capture files are named by this test process's pid, so each run reuses and truncates the
  // same two files, and both are removed once read.
  const fs::path base = fs::temp_directory_path() / ("th_import_run_" + std::to_string(::getpid()));
  const std::string out_file = base.string() + ".out", err_file = base.string() + ".err";
  // Flushes every stdio stream before fork so text still buffered in this process is not written a
  // second time by the child.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  // Child side: fds 1 and 2 are pointed at the capture files before exec, so the tool's output
  // never reaches the test's own terminal.
  if (pid == 0) {
    const int o = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Each entry is a "NAME=value" string; putenv keeps the pointer rather than a copy, and the
    // vector's strings stay alive in the child until execv replaces it.
    for (const std::string& kv : env) ::putenv(const_cast<char*>(kv.c_str()));
    // argv[0] is the executable path itself, followed by the arguments and the null terminator
    // that execv requires.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  // Only SIGKILL counts as killed, which is how the crash test recognises a deliberate kill; any
  // signal leaves status at -1.
  r.killed = WIFSIGNALED(ws) && WTERMSIG(ws) == SIGKILL;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  // The files are read only after waitpid returns, so the child has finished writing them.
  r.out = read_text(out_file);
  r.err = read_text(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return r;
}

// TH_IMPORT is the import tool's path, given to the build as a macro.
ToolRun import_tool(const std::vector<std::string>& args) { return run(TH_IMPORT, args); }

// The exporter writes the whole collection as CSV on stdout; a failing export is only a non-fatal
// failure, and whatever it printed is still returned.
std::string export_all(const fs::path& dir) {
  const ToolRun r = run(TH_EXPORT, {"--dir", dir.string(), "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The whole program started over `dir` with a key script; its last screen.
ToolRun program(const fs::path& dir, const std::string& keys, bool paced = false) {
  // The directory comes first, then the optional --paced, then the key script and --screen;
  // callers read the resulting screen text from err.
  std::vector<std::string> args{dir.string()};
  if (paced) args.push_back("--paced");
  args.insert(args.end(), {"--script", keys, "--screen"});
  return run(TH_SCRIPTED, args);
}

// Numbers of one field over a table's records (read with our layer).
std::vector<double> column(const fs::path& table, const std::string& field) {
  std::vector<double> out;
  // A table that fails to open yields an empty vector rather than a failure.
  if (tbl_open(table.string()) < 0) return out;
  // The field calls take no table handle, so they act on the table just opened; closing it at the
  // end lets the next helper open another.
  const int f = fld_ref(field);
  // Walks from record 1 while tbl_go and tbl_skip report kTblOk, giving one number per record in
  // record order, so its indices line up with those of texts over the same table.
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) out.push_back(fld_double(f));
  tbl_close();
  return out;
}

// Same walk as column but with field text; the tests compare a prefix followed by a space, so the
// padding fld_str returns matters to them.
std::vector<std::string> texts(const fs::path& table, const std::string& field) {
  std::vector<std::string> out;
  if (tbl_open(table.string()) < 0) return out;
  const int f = fld_ref(field);
  for (int rc = tbl_go(1); rc == kTblOk; rc = tbl_skip(1)) out.push_back(fld_str(f));
  tbl_close();
  return out;
}

// Writes one field of one record in place: an 'N' field is given the parsed number (std::stod
// throws on text that is not a number), any other type the text as given.
void set_record_field(const fs::path& table, int32_t rec, const std::string& field,
                      const std::string& value) {
  ASSERT_GE(tbl_open(table.string()), 0);
  tbl_go(rec);
  const int f = fld_ref(field);
  const int put = fld_type(f) == 'N' ? fld_replace(f, std::stod(value)) : fld_replace(f, value);
  ASSERT_EQ(put, 0) << field;
  // tbl_write commits the changed record; before it the new value is held only in the open table's
  // record.
  ASSERT_EQ(tbl_write(rec), 0);
  tbl_close();
}

// Opened in binary mode so the text's bytes, including any CR LF or byte-order mark, land
// unchanged; an existing file is truncated.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Each test gets its own directory under the temp directory, named by pid and test name, so
// leftovers from an earlier run are removed before the test starts.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("th_import_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The table layer's messages go to a lambda that discards them during each test; TearDown puts
    // back the default by passing nullptr.
    tbl_set_reporter([](const std::string&) {});
  }
  void TearDown() override {
    tbl_set_reporter(nullptr);
    fs::remove_all(root_);
  }
  // A sample program directory, with the two program files the program looks for.
  fs::path sample(const std::string& name, bool demo) {
    // make_sample fills the directory with sample tables; the demo flag chooses between the demo
    // data and a fresh sample, and why receives the reason when it fails.
    const fs::path dir = root_ / name;
    fs::create_directories(dir);
    std::string why;
    EXPECT_TRUE(make_sample(dir.string(), 1, demo, &why)) << why;
    write_file(dir / "TALHNDH.EXE", "MZ");
    write_file(dir / "TALHND.EXE", "MZ");
    return dir;
  }
  // The target is removed first, so reusing a name such as "work" or "into" always starts from an
  // exact copy of the source.
  fs::path copy(const fs::path& from, const std::string& name) {
    const fs::path to = root_ / name;
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
  }
  // Reusing a name overwrites the earlier file, and the returned path is the one later passed to
  // the tool.
  fs::path file(const std::string& name, const std::string& text) {
    write_file(root_ / name, text);
    return root_ / name;
  }
  fs::path root_;
};

// ---- collection --------------------------------------------------------------

// The export as a spreadsheet saves it: a byte-order mark, semicolons, every
// field quoted, CR LF, and the catalogue lines' names turned "Last, First".
std::string spreadsheet_style(const std::string& csv) {
  // The script skips the heading row and, on catalogue rows whose column 3 holds a space, moves
  // the last word to the front, so "Wayne Gretzky" becomes "Gretzky, Wayne"; the utf-8-sig
  // encoding writes the byte-order mark.
  const fs::path in = fs::temp_directory_path() / ("th_import_ss_" + std::to_string(::getpid()));
  write_file(in, csv);
  const std::string cmd =
      "/usr/bin/python3 -c '\n"
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")))\n"
      "for r in rows[1:]:\n"
      "    if r[0] == \"catalogue\" and \" \" in r[3]:\n"
      "        first, last = r[3].rsplit(\" \", 1)\n"
      "        r[3] = last + \", \" + first\n"
      "out = open(sys.argv[1] + \".ss\", \"w\", newline=\"\", encoding=\"utf-8-sig\")\n"
      "csv.writer(out, delimiter=\";\", quoting=csv.QUOTE_ALL, lineterminator=\"\\r\\n\").writerows(rows)\n"
      "' " +
      in.string();
  // A failing script is recorded as a non-fatal failure, and the read then returns whatever output
  // file exists.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string out = read_text(in.string() + ".ss");
  fs::remove(in);
  fs::remove(in.string() + ".ss");
  return out;
}

// Both the plain export and its spreadsheet-saved form must import into a fresh sample and export
// again as exactly the demo's text.
TEST_F(ImportTest, ExportThenImportIntoAFreshSampleIsTheIdentity) {
  const fs::path demo = sample("demo", true);
  const fs::path pristine = sample("fresh", false);
  const std::string exported = export_all(demo);
  // Without personal lines in the export, the check that a second import adds none would prove
  // nothing.
  ASSERT_NE(exported.find("personal,"), std::string::npos);
  const std::string spreadsheet = spreadsheet_style(exported);
  // The UTF-8 byte-order mark and a quoted semicolon separator confirm that the rewrite really
  // happened before it is imported.
  ASSERT_EQ(spreadsheet.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_NE(spreadsheet.find("\";\""), std::string::npos);
  for (const auto& [what, text] :
       {std::pair{"as exported", exported}, std::pair{"spreadsheet style", spreadsheet}}) {
    SCOPED_TRACE(what);
    // A fresh copy for each variant keeps the second import from starting on the first one's
    // result.
    const fs::path dir = copy(pristine, "into");
    const ToolRun r = import_tool({"collection", file("in.csv", text).string(), "--dir", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(export_all(dir), exported);
    // The totals are stored as the program stores them: the demo's own.
    EXPECT_EQ(column(dir / "TALHNDH.TOT", "TOTALVALUE"), column(demo / "TALHNDH.TOT", "TOTALVALUE"));
    EXPECT_EQ(column(dir / "TALHNDH.TOT", "TOTALCARDS"), column(demo / "TALHNDH.TOT", "TOTALCARDS"));
    EXPECT_EQ(column(dir / "HPERSON.TOT", "TOTALVALUE"), column(demo / "HPERSON.TOT", "TOTALVALUE"));
    // check_directory lists the problems found in the directory's tables and indexes; joined, an
    // empty string means none.
    EXPECT_EQ(join(check_directory(dir)), "");
    // The personal lines are there already: a second import adds none.
    const ToolRun again = import_tool({"collection", (root_ / "in.csv").string(), "--dir", dir.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("0 cards changed in 0 sets; 0 personal-file lines added"), std::string::npos)
        << again.out;
  }
}

// The cards' rows of an export, by set and number: "G,V,E,N,M".
std::string counts_of(const std::string& csv, const std::string& set, int card) {
  // The key ends in a comma so that card 5 does not match card 50; the first matching line is
  // taken, and it ends at CR LF, as the export writes lines.
  const std::string key = "catalogue," + set + "," + std::to_string(card) + ",";
  const std::size_t at = csv.find(key);
  if (at == std::string::npos) return "(none)";
  const std::string line = csv.substr(at, csv.find("\r\n", at) - at);
  std::vector<std::string> f;
  std::size_t b = 0;
  // Splits on every comma with no quote handling, so it requires that the set and name of the
  // matched line hold no comma.
  for (std::size_t e; (e = line.find(',', b)) != std::string::npos; b = e + 1)
    f.push_back(line.substr(b, e - b));
  f.push_back(line.substr(b));
  // Fields 4 to 8 are Good through Mint; a line "catalogue,S,5,Name,0,0,0,2,1,..." gives
  // "0,0,0,2,1".
  return f[4] + "," + f[5] + "," + f[6] + "," + f[7] + "," + f[8];
}

// Steps run in order against one directory, so each expected count builds on the previous step:
// near mint 2 then 2 + 3 = 5, and finally a replace that keeps only good 1.
TEST_F(ImportTest, PlainListsReplaceTheNamedCardsCountsOrAddToThem) {
  const fs::path dir = sample("fresh", false);
  const std::string set = "1991-92 Upper Deck";
  struct Step {
    std::string mode, rows;
    std::string card5, card7;
  };
  // In the first step the rows "N,2" and "n,2" are the same card, condition and count, so they
  // merge; "mint" and "M" name the same condition.
  const std::vector<Step> steps = {
      // An identical duplicate row is merged; conditions by letter or name.
      {"--replace", set + ",5,N,2\n" + set + ",5,mint,1\n" + set + ",5,n,2\n" + set + ",7,G,3\n", "0,0,0,2,1",
       "3,0,0,0,0"},
      {"--add", set + ",5,Near Mint,3\n", "0,0,0,5,1", "3,0,0,0,0"},
      // Replacing: the conditions the file leaves out become 0.
      {"--replace", set + ",5,G,1\n", "1,0,0,0,0", "3,0,0,0,0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.mode + " " + s.rows);
    const ToolRun r =
        import_tool({"collection", file("plain.csv", "Set,Card,Condition,Quantity\n" + s.rows).string(),
                     s.mode, "--dir", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = export_all(dir);
    EXPECT_EQ(counts_of(csv, set, 5), s.card5);
    EXPECT_EQ(counts_of(csv, set, 7), s.card7);
  }
  // The set's stored totals are those of its cards.
  const std::vector<std::string> names = texts(dir / "TALHNDH.TOT", "FILENAME");
  const auto rec = std::find_if(names.begin(), names.end(),
                                [&](const std::string& n) { return n.rfind(set + " ", 0) == 0; });
  ASSERT_NE(rec, names.end());
  // After the last step card 5 holds 1 good copy and card 7 still holds 3 good ones: 1 + 3 = 4.
  EXPECT_EQ(column(dir / "TALHNDH.TOT", "TOTALCARDS")[static_cast<size_t>(rec - names.begin())], 4);
}

// ---- bad input -----------------------------------------------------------------

struct BadCase {
  const char* what;
  // The input file's path is inserted just after the command and "--dir DIR" appended, as the test
  // loop does.
  std::vector<std::string> args;  // command and options; the file and --dir are added
  std::string csv;
  std::string message;  // after "FILE:"
};

// Every case runs against the same working copy of the demo; each must exit with status 1, name
// its line, say nothing was imported and leave every file's snapshot unchanged.
TEST_F(ImportTest, BadInputIsRefusedWholeWithItsLineAndEveryTableStaysByteIdentical) {
  const std::string ud = "1991-92 Upper Deck";
  const std::string good = ud + ",1,N,1\n";
  const std::string heading = "Set,Card,Condition,Quantity\n";
  const std::string checklist = "Card,Name,Value\n1,Wayne Gretzky,2.00\n";
  const std::string prices = "Set,Card,Value\n" + ud + ",1,2.00\n";
  const std::vector<BadCase> cases = {
      {"unknown set",
       {"collection"},
       heading + good + "1999 Nothing,1,N,1\n",
       "3: unknown set \"1999 Nothing\""},
      {"unknown card",
       {"collection"},
       heading + good + ud + ",9999,N,1\n",
       "3: unknown card \"9999\" of " + ud},
      {"card not a whole number",
       {"collection"},
       heading + good + ud + ",1a,N,1\n",
       "3: unknown card \"1a\""},
      {"count not whole",
       {"collection"},
       heading + good + ud + ",2,N,1.5\n",
       "3: count \"1.5\" is not a whole number from 0 to 9"},
      {"count past 9",
       {"collection"},
       heading + good + ud + ",2,N,10\n",
       "3: count \"10\" is not a whole number from 0 to 9"},
      {"negative count",
       {"collection"},
       heading + good + ud + ",2,N,-1\n",
       "3: count \"-1\" is not a whole number"},
      {"unknown condition", {"collection"}, heading + good + ud + ",2,Q,1\n", "3: unknown condition \"Q\""},
      {"a line no checklist holds",
       {"collection"},
       heading + good + ud + ",2,N," + std::string(70000, '1') + "\n",
       "3: the line is longer than 65,536 characters"},
      {"duplicate that disagrees",
       {"collection"},
       heading + good + ud + ",1,N,2\n",
       "3: card 1 of " + ud + " (near mint) disagrees with line 2"},
      // The demo holds two excellent copies of card 2; identical rows are merged, not added.
      {"--add past 9",
       {"collection", "--add"},
       heading + ud + ",2,E,7\n" + ud + ",2,E,7\n" + ud + ",2,E,8\n",
       "4: card 2 of " + ud + " (excellent) disagrees with line 2"},
      {"--add past 9",
       {"collection", "--add"},
       heading + ud + ",3,G,1\n" + ud + ",2,E,8\n",
       "3: card 2 of " + ud + " would hold 10 excellent copies; at most 9 are kept"},
      {"name past code page 437",
       {"collection"},
       "Source,Set,Card,Name,Good,Very Good,Excellent,Near Mint,Mint,Copies,Value\n"
       "catalogue," +
           ud + ",1,x,0,0,0,1,0,1,0.50\npersonal,1990 Score,5,\xE7\x8E\x8B Wang,0,0,0,1,0,1,2.00\n",
       "3: a text does not fit code page 437"},
      {"not UTF-8",
       {"collection"},
       heading + good + ud + ",2,N,1\n" + "1991 Caf\xE9,1,N,1\n",
       "4: the text is not UTF-8"},
      {"quote never closed", {"collection"}, heading + good + "\"" + ud + ",2,N,1\n", "3: not valid CSV"},
      {"heading without columns",
       {"collection"},
       "Card,Count\n1,1\n",
       "1: the heading names no Set and Card columns"},
      {"checklist number not whole",
       {"set", "--name", "2024-25 Test"},
       checklist + "2.5,Mario Lemieux,1.00\n",
       "3: card number \"2.5\" is not a whole number from 0 to 32767"},
      {"checklist past MAXCARDS",
       {"set", "--name", "2024-25 Test"},
       checklist + "1724,Mario Lemieux,1.00\n",
       "3: card 1724 would make the set longer than the 1723 cards the program holds"},
      {"checklist name past code page 437",
       {"set", "--name", "2024-25 Test"},
       checklist + "2,\xC5\xA0tastn\xC3\xBD Peter,1.00\n",
       "3: name \"\xC5\xA0tastn\xC3\xBD Peter\" does not fit code page 437"},
      {"checklist duplicate that disagrees",
       {"set", "--name", "2024-25 Test"},
       checklist + "1,Wayne Gretzky,3.00\n",
       "3: card 1 disagrees with line 2"},
      {"price of an unknown set",
       {"prices"},
       prices + "1999 Nothing,1,1.00\n",
       "3: unknown set \"1999 Nothing\""},
      {"price of an unknown card", {"prices"}, prices + ud + ",0,1.00\n", "3: unknown card \"0\" of " + ud},
      {"price that is no amount",
       {"prices"},
       prices + ud + ",2,abc\n",
       "3: value \"abc\" is not an amount of dollars"},
      {"price duplicate that disagrees",
       {"prices"},
       prices + ud + ",1,2.50\n",
       "3: card 1 of " + ud + " disagrees with line 2"},
  };
  const fs::path pristine = sample("demo", true);
  const reliability::Snapshot before = snapshot(pristine);
  fs::path dir = copy(pristine, "work");
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = file("bad.csv", c.csv);
    std::vector<std::string> args = c.args;
    // The file goes right after the command word, before options such as --name or --add.
    args.insert(args.begin() + 1, in.string());
    args.insert(args.end(), {"--dir", dir.string()});
    const ToolRun r = import_tool(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(in.string() + ":" + c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    // When a case does change a table, the copy is rebuilt so the cases after it still start from
    // the pristine state.
    if (snapshot(dir) != before) {
      ADD_FAILURE() << "a table changed";
      dir = copy(pristine, "work");
    }
  }
  // A set name the catalogue holds already is refused before any line.
  const ToolRun taken =
      import_tool({"set", file("c.csv", checklist).string(), "--name", ud, "--dir", dir.string()});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("already holds a set named \"" + ud + "\""), std::string::npos) << taken.err;
  EXPECT_TRUE(snapshot(dir) == before);
}

// Each command run with --dry-run must print its would-be change and leave the directory's
// snapshot exactly as before.
TEST_F(ImportTest, ADryRunTellsWhatWouldChangeAndWritesNothing) {
  const fs::path dir = sample("demo", true);
  const reliability::Snapshot before = snapshot(dir);
  const std::string ud = "1991-92 Upper Deck";
  struct DryCase {
    std::vector<std::string> args;
    std::string csv, says;
  };
  // The demo's set starts at 307 cards worth $217.50; the checklist with cards 1 and 3 spans 1 to
  // 3 with card 2 as its one gap.
  const std::vector<DryCase> cases = {
      {{"collection"}, "Set,Card,Condition,Quantity\n" + ud + ",1,M,1\n", ud + ": 307 cards, $217.50 -> "},
      {{"set", "--name", "2024-25 Test"},
       "Card,Name,Value\n1,A B,1\n3,C D,2\n",
       "cards 1 to 3, 1 of them gaps"},
      {{"prices"}, "Set,Card,Value\n" + ud + ",1,2.09\n", ud + ": 307 cards, $217.50 -> 307 cards, $"},
  };
  for (const DryCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, file("dry.csv", c.csv).string());
    args.insert(args.end(), {"--dir", dir.string(), "--dry-run"});
    const ToolRun r = import_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dry run: nothing was written"), std::string::npos);
    EXPECT_TRUE(snapshot(dir) == before) << c.args[0];
  }
}

TEST_F(ImportTest, ACollectionInUseIsRefusedWithTheHoldersProcessId) {
  const fs::path dir = sample("demo", true);
  const reliability::Snapshot before = snapshot(dir);
  // LockHolder keeps TALHND.LCK held from another process, whose pid the tool must report.
  LockHolder program((dir / "TALHND.LCK").string());
  ASSERT_GT(program.pid(), 0);
  const ToolRun r = import_tool(
      {"collection", file("c.csv", "Set,Card,Condition,Quantity\n1991-92 Upper Deck,1,M,1\n").string(),
       "--dir", dir.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("in use by process " + std::to_string(program.pid())), std::string::npos) << r.err;
  // The holder is stopped before the directory is compared with its earlier snapshot.
  program.stop();
  reliability::Snapshot after = snapshot(dir);
  EXPECT_TRUE(after == before);
}

// The program asks for a missing table and waits for a key; the tool has no
// one to ask, so it ends the import with the question as its reason.
TEST_F(ImportTest, AMissingTableEndsTheImportWithItsNameAndChangesNothing) {
  const fs::path dir = sample("demo", true);
  // With HKVAL1.DBF gone, the import must stop with status 2, unlike the status 1 of refused
  // input, and name the missing table.
  fs::remove(dir / "HKVAL1.DBF");
  const reliability::Snapshot before = snapshot(dir);
  const ToolRun r =
      import_tool({"prices", file("p.csv", "Set,Card,Value\n1991-92 Upper Deck,1,2.00\n").string(), "--dir",
                   dir.string()});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("HKVAL1.DBF"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
  EXPECT_TRUE(snapshot(dir) == before);
}

// ---- set -------------------------------------------------------------------------

// 400 cards from 1 on with four gaps, one player the name table holds (Tony
// Amonte), accented names, a name with a comma-free team column beside it.
std::string checklist_400() {
  // 396 cards in all: 1 to 400 without 17, 18, 200 and 333. The price for n is n % 50 and then 10
  // + n % 90 after the point, so cents always have two digits; card 8 gets 8.18.
  std::string csv = "Card #,Player,Team,Price\n";
  for (int n = 1; n <= 400; ++n) {
    if (n == 17 || n == 18 || n == 200 || n == 333) continue;
    std::string name = n == 7   ? "Tony Amonte"
                       : n == 8 ? "Teemu Sel\xC3\xA4nne"
                       : n == 9 ? "\"Zdeno Ch\xC3\xA1ra\""
                                : "Player" + std::to_string(n) + " Name" + std::to_string(n);
    csv += std::to_string(n) + "," + name + ",Team," + std::to_string(n % 50) + "." +
           std::to_string(10 + n % 90) + "\n";
  }
  return csv;
}

// Every table read by python-dbf, another reader than dbfread and ours.
std::string python_dbf_problems(const fs::path& dir) {
  // Each .DBF, .TOT and .CFG file is copied under a name ending in ".dbf", opened as code page
  // 437, and every record is read; with 2>&1, any error text becomes the output, so empty output
  // means every table read.
  const std::string cmd =
      "/usr/bin/python3 -c '\n"
      "import dbf, os, shutil, sys, tempfile\n"
      "tmp = tempfile.mkdtemp()\n"
      "for n in sorted(os.listdir(sys.argv[1])):\n"
      "    if n.upper().endswith((\".DBF\", \".TOT\", \".CFG\")):\n"
      "        p = os.path.join(tmp, n + \".dbf\")\n"
      "        shutil.copy(os.path.join(sys.argv[1], n), p)\n"
      "        t = dbf.Table(p, codepage=\"cp437\"); t.open()\n"
      "        sum(1 for r in t); t.close()\n"
      "shutil.rmtree(tmp)\n"
      "' '" +
      dir.string() + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // A nonzero exit with no output is still reported, so a missing module or interpreter cannot
    // pass as success.
    if (::pclose(p) != 0 && out.empty()) out = "python-dbf failed";
  }
  return out;
}

// Adds a 400-card set to a sample whose collector tables sit on data drive D, then checks the
// catalogue copies, the quantities, values and names, other readers, and the program's own screens
// and report.
TEST_F(ImportTest, AnAddedSetIsInEveryCatalogueCopyAndTheProgramShowsIt) {
  const fs::path dir = sample("with_data_drive", false);
  // The collector's tables on a data drive D: the program reads the catalogue
  // there for its totals and the quantity tables.
  const fs::path d = dir / "dosdevices" / "d:";
  fs::create_directories(d);
  // The five tables are copied, not moved, so both the program directory and drive D hold a
  // catalogue copy that the import must keep alike.
  for (const char* t : {"TALHNDH.TOT", "HKCARDS.DBF", "HKCARDC.DBF", "HPERSON.DBF", "HPERSON.TOT"})
    fs::copy_file(dir / t, d / t);
  set_record_field(dir / "TALHND.CFG", 1, "DATADIR", "D");
  // With the printer set to FILE, the player report later appears as REPORT.TXT.
  set_record_field(dir / "TALHND.CFG", 1, "PRINTER", "FILE");
  // Counts taken before the import: the quantity size, the number of sets, the number of names,
  // and the program directory's plain quantity table byte for byte.
  const double cardssize = column(dir / "TALHNDH.CFG", "CARDSSIZE").at(0);
  const size_t sets = column(dir / "TALHNDH.TOT", "FIRSTCARD").size();
  const size_t names = texts(dir / "HKPLAYER.DBF", "LNAME").size();
  const std::string plain_quantities = read_text(dir / "HKCARDS.DBF");

  const ToolRun r = import_tool({"set", file("ud.csv", checklist_400()).string(), "--name",
                                 "2024-25 Upper Deck", "--dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // A catalogue record in both copies, alike but for nothing.
  for (const fs::path& catalog : {dir / "TALHNDH.TOT", d / "TALHNDH.TOT"}) {
    SCOPED_TRACE(catalog.string());
    const std::vector<std::string> n = texts(catalog, "FILENAME");
    ASSERT_EQ(n.size(), sets + 1);
    EXPECT_EQ(n.back().substr(0, 19), "2024-25 Upper Deck ");
    EXPECT_EQ(column(catalog, "SETYEAR").back(), 2024);
    EXPECT_EQ(texts(catalog, "MAKER").back().substr(0, 11), "Upper Deck ");
    // SETNOCARD1 is 400 even with four gaps, so it counts the span from the first card to the
    // last.
    EXPECT_EQ(column(catalog, "SETNOCARD1").back(), 400);
    EXPECT_EQ(column(catalog, "FIRSTCARD").back(), 1);
    // The new set's cards start right after the old CARDSSIZE, which then grows by 400.
    EXPECT_EQ(column(catalog, "SETBEGCRD1").back(), cardssize + 1);
  }
  // The quantity records follow the last ones in use; the table on the data
  // drive is padded to the new length, the program directory's is not its.
  EXPECT_EQ(column(dir / "TALHNDH.CFG", "CARDSSIZE").at(0), cardssize + 400);
  EXPECT_EQ(column(d / "HKCARDS.DBF", "GOOD").size(), static_cast<size_t>(cardssize) + 400);
  EXPECT_EQ(read_text(dir / "HKCARDS.DBF"), plain_quantities);
  // Values: the near-mint price over its factor, rounded to the cent; a gap is worth 0.
  const std::vector<double> base = column(dir / "HKVAL1.DBF", "BASE");
  // SETBEG1 is 1-based; minus 1 gives the vector index of card 1, so card n is at first + n - 1:
  // card 7 at first + 6, card 8 at first + 7, gap 17 at first + 16.
  const size_t first = static_cast<size_t>(column(dir / "TALHNDH.TOT", "SETBEG1").back()) - 1;
  // 81800 / 209 = 391.39; the remainder 81 is under half of 209, so it rounds to 391.
  const int64_t teemu = round_half_up(818 * 100, 209);  // quoted 8.18 near mint
  EXPECT_EQ(base.at(first + 7), static_cast<double>(teemu));
  EXPECT_EQ(base.at(first + 16), 0);
  // Names: Tony Amonte's own record is reused (his range of sets now ends at
  // the new set); new names follow the table's own.
  const std::vector<double> player = column(dir / "HKVAL1.DBF", "PLAYER");
  const std::vector<std::string> last = texts(dir / "HKPLAYER.DBF", "LNAME");
  // PLAYER holds a 1-based record number in HKPLAYER.DBF; a value no greater than the old name
  // count means an existing record was reused.
  const auto amonte = static_cast<size_t>(player.at(first + 6));
  EXPECT_LE(amonte, names);
  EXPECT_EQ(last.at(amonte - 1).substr(0, 7), "Amonte ");
  EXPECT_EQ(column(dir / "HKPLAYER.DBF", "SET2").at(amonte - 1), static_cast<double>(sets + 1));
  EXPECT_GT(static_cast<size_t>(player.at(first + 7)), names);
  // The new name is stored in code page 437, where 0x84 is "ä".
  EXPECT_EQ(last.at(static_cast<size_t>(player.at(first + 7)) - 1).substr(0, 8), "Sel\x84nne ");

  // Our layer, dbfread, the structural index check and index_dump on every
  // table and index; python-dbf on every table.
  EXPECT_EQ(join(check_directory(dir)), "");
  EXPECT_EQ(join(check_directory(d)), "");
  EXPECT_EQ(python_dbf_problems(dir), "");
  EXPECT_EQ(python_dbf_problems(d), "");

  // The program lists the set in all three orders of Change Current Work File.
  for (const char* keys : {"Enter", "Enter F3 PgDn PgDn PgDn PgDn", "Enter F4 PgDn PgDn PgDn"}) {
    const ToolRun shown = program(dir, keys);
    EXPECT_NE(shown.err.find("2024-25 Upper Deck "), std::string::npos) << keys << "\n" << shown.err;
  }
  // Full-screen entry shows its cards, and a near-mint copy typed on card 8
  // its value (the price quoted, give or take the cent the base value rounds).
  const ToolRun entry = program(dir, "Enter Down Enter Down Enter Down Down Down Down Down Down Down n Down");
  EXPECT_NE(entry.err.find("Teemu Sel\xC3\xA4nne"), std::string::npos) << entry.err;
  EXPECT_NE(entry.err.find("Zdeno Ch\xC3\xA1ra"), std::string::npos) << entry.err;
  // The entry screen must show the name, padded, then the near-mint value computed from the stored
  // base of 391.
  EXPECT_NE(entry.err.find("Teemu Sel\xC3\xA4nne                    " +
                           dollars_text(one_copy_value(teemu, kNearMint))),
            std::string::npos)
      << entry.err;
  // The player report of Tony Amonte finds his card 7 of the new set.
  const ToolRun report =
      program(dir, "Down Down Down Enter Down Down Enter Enter Down Down Down Space F3 Enter", true);
  const std::string text = read_text(dir / "REPORT.TXT");
  EXPECT_NE(text.find("TONY AMONTE CHECKLIST REPORT"), std::string::npos) << report.err;
  EXPECT_NE(text.find("2024-25 Upper Deck          7"), std::string::npos) << text;
}

// ---- prices ----------------------------------------------------------------------

TEST_F(ImportTest, PricesLeaveTheSummaryEqualToAnIndependentRecomputation) {
  const fs::path dir = sample("demo", true);
  set_record_field(dir / "TALHND.CFG", 1, "PRINTER", "FILE");
  const std::string before = read_text(dir / "TALHNDH.TOT");
  // Three sets; values quoted near mint, one with a decimal comma.
  const ToolRun r =
      import_tool({"prices",
                   file("p.csv",
                        "Set;Card;Price\n1991-92 Upper Deck;1;2,00\n1991-92 Upper Deck;2;3.50\n"
                        "1990-91 Upper Deck;5;10\n1989-90 O-Pee-Chee;3;1.25\n1991-92 Upper Deck;2;3.50\n")
                       .string(),
                   "--dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("4 card values changed in 3 sets"), std::string::npos) << r.out;
  EXPECT_NE(read_text(dir / "TALHNDH.TOT"), before);
  EXPECT_EQ(join(check_directory(dir)), "");
  // The key script prints the summary report to REPORT.TXT, which independent_summary.py checks
  // against the tables it reads itself.
  const ToolRun summary = program(dir, "Down Down Down Enter Down Enter Enter Enter", true);
  ASSERT_TRUE(fs::exists(dir / "REPORT.TXT")) << summary.err;
  const std::string cmd = "/usr/bin/python3 '" TH_IMPORT_TESTS "/independent_summary.py' '" + dir.string() +
                          "' '" + (dir / "REPORT.TXT").string() + "' 2>&1";
  std::string problems;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) problems += buf;
    // A failing recomputation with no output still counts as a problem.
    if (::pclose(p) != 0 && problems.empty()) problems = "the recomputation failed";
  }
  EXPECT_EQ(problems, "");
}

// ---- crash safety ------------------------------------------------------------------

struct CrashCase {
  // demo chooses the demo sample over a fresh one.
  const char* what;
  bool demo;
  std::vector<std::string> args;  // command and options; the file and --dir are added
  std::string csv;
};

// Named by its command in the test list.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.what; }

const std::string kUpperDeck = "1991-92 Upper Deck";

// Runs the kill test once for each CrashCase, with ImportTest's directories.
class ImportCrashTest : public ImportTest, public ::testing::WithParamInterface<CrashCase> {};

// Each import killed at each of its file changes, then the program started:
// every table and index reads, and the directory is as before the import or
// as after it (as the program sees it once started), never a mix.
TEST_P(ImportCrashTest, KilledAtAnyFileChangeTheNextStartSeesAllOfTheImportOrNone) {
  const CrashCase& c = GetParam();
  const fs::path pristine = sample("pristine", c.demo);
  const fs::path in = file("in.csv", c.csv);
  auto args_for = [&](const fs::path& dir) {
    std::vector<std::string> a = c.args;
    a.insert(a.begin() + 1, in.string());
    a.insert(a.end(), {"--dir", dir.string()});
    return a;
  };
  // The before and after copies are both started by the program, so any change it makes on
  // starting is in both.
  const fs::path before = copy(pristine, "before");
  ASSERT_EQ(program(before, "").status, 3);
  const fs::path after = copy(pristine, "after");
  // TH_COUNT_WRITES makes the killable build report "file changes: N" on stderr; the 14 skipped
  // below is the length of "file changes: ".
  const ToolRun whole = run(TH_IMPORT_KILLABLE, args_for(after), {"TH_COUNT_WRITES=1"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_EQ(program(after, "").status, 3);
  ASSERT_FALSE(compare_directories(after, before).empty()) << "the import changed nothing";
  const long changes =
      std::strtol(whole.err.substr(whole.err.rfind("file changes: ") + 14).c_str(), nullptr, 10);
  // More than 5 changes is required, so the kills fall at several points of the import.
  ASSERT_GT(changes, 5) << whole.err;
  int old_state = 0, new_state = 0;
  // Each kill point gets a fresh copy; TH_KILL_AT_WRITE=n ends the tool with SIGKILL at its nth
  // file change.
  for (long at = 1; at <= changes; ++at) {
    SCOPED_TRACE("killed at file change " + std::to_string(at));
    const fs::path work = copy(pristine, "work");
    const ToolRun killed =
        run(TH_IMPORT_KILLABLE, args_for(work), {"TH_KILL_AT_WRITE=" + std::to_string(at)});
    ASSERT_TRUE(killed.killed) << killed.err;
    const ToolRun started = program(work, "");
    ASSERT_EQ(started.status, 3) << started.err;
    EXPECT_EQ(join(check_directory(work)), "");
    const bool as_before = compare_directories(work, before).empty();
    const bool as_after = compare_directories(work, after).empty();
    EXPECT_TRUE(as_before || as_after) << "before:\n"
                                       << join(compare_directories(work, before)) << "after:\n"
                                       << join(compare_directories(work, after));
    old_state += as_before;
    new_state += as_after;
  }
  std::printf("[ %s ] %ld file changes: %d kills left the old state, %d the new\n", c.what, changes,
              old_state, new_state);
  // Kills must leave both states at least once, so the kills fall on both sides of the point where
  // the import takes effect.
  EXPECT_GT(old_state, 0);
  EXPECT_GT(new_state, 0);
}

// The set case reuses Tony Amonte, adds a new name and leaves card 3 as a gap; only the prices
// case starts from the demo, and each case's what field names its test.
INSTANTIATE_TEST_SUITE_P(
    EachCommand, ImportCrashTest,
    ::testing::Values(CrashCase{"collection",
                                false,
                                {"collection"},
                                "Source,Set,Card,Name,Good,Very Good,Excellent,Near Mint,Mint,Copies,Value\n"
                                "catalogue," +
                                    kUpperDeck +
                                    ",1,x,1,0,0,2,0,3,0\ncatalogue,Complete Sets,2,x,0,0,0,1,0,1,0\n"
                                    "personal,1990 Score,5,Ray Bourque,0,0,0,1,0,1,2.00\n"},
                      CrashCase{"set",
                                false,
                                {"set", "--name", "2024-25 Small"},
                                "Card,Name,Value\n1,Tony Amonte,1.00\n2,New Name,2.00\n4,Other One,3\n"},
                      CrashCase{"prices",
                                true,
                                {"prices"},
                                "Set,Card,Value\n" + kUpperDeck + ",1,2.00\n1990-91 Upper Deck,5,10\n"}),
    [](const ::testing::TestParamInfo<CrashCase>& param_info) { return std::string(param_info.param.what); });

}  // namespace
