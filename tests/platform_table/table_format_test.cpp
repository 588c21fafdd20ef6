// Byte facts of the tables this library writes, and reading them back through other tools.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "table_test_util.h"

namespace {

using table_test::read_bytes;
using table_test::TableTest;

using TableFormat = TableTest;

// Runs the command through the shell and gathers everything it prints to standard output, reading
// 4096 bytes at a time until fread returns 0. The status is the exit code when the child exited
// normally, and -1 when popen failed or the child did not exit normally. Callers that also want
// the error stream add 2>&1 themselves.
std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = ::pclose(p);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Treats any nonzero exit of the import, whether the module or the interpreter is missing, as
// absent, so the tests that use it skip rather than fail.
bool have_python_module(const char* module) {
  int status = 0;
  run(std::string("/usr/bin/python3 -c 'import ") + module + "' 2>/dev/null", &status);
  return status == 0;
}

TEST_F(TableFormat, BytesOfATableWeWrite) {
  std::string p = path("FACTS.DBF");
  ASSERT_EQ(
      tbl_create(
          p,
          {{"name", 'C', 10}, {"YEAR", 'N', 4}, {"PRICE", 'N', 7, 2}, {"BOUGHT", 'D', 8}, {"MINT", 'L', 1}}),
      0);
  auto empty = read_bytes(p);
  // The 32-byte file header, one 32-byte descriptor for each of the five fields, and the 0x0D
  // terminator: 32 + 160 + 1 = 193.
  const size_t header_len = 32 * 5 + 33;
  // One deletion flag byte, then the field widths 10 + 4 + 7 + 8 + 1, giving 31 bytes a record.
  const size_t rec_len = 1 + 10 + 4 + 7 + 8 + 1;

  ASSERT_GE(tbl_open(p), 0);
  struct Row {
    const char* name;
    double year, price;
    const char* date;
    const char* mint;
  };
  // The third row leaves the text, date and logical fields empty and its year unassigned, so
  // record 3 checks blanks everywhere except PRICE, where 0.125 with two decimals shows as 0.13.
  const Row rows[] = {
      {"Gretzky", 1979, 1.5, "19790801", "T"}, {"Lemieux", 1985, -20, "", "F"}, {"", 0, 0.125, "", ""}};
  for (const auto& r : rows) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(0, r.name), 0);
    // A year of 0 means the field is not assigned at all, so record 3's YEAR stays blank instead
    // of reading "   0".
    if (r.year != 0) {
      EXPECT_EQ(fld_replace(1, r.year), 0);
    }
    EXPECT_EQ(fld_replace(2, r.price), 0);
    EXPECT_EQ(fld_replace(3, r.date), 0);
    EXPECT_EQ(fld_replace(4, r.mint), 0);
    ASSERT_EQ(tbl_write(0), 0);
  }
  // Deletion only marks record 2 with '*'. The header still counts 3 records, and record(2) begins
  // with that mark.
  ASSERT_EQ(tbl_delete(2), 0);
  tbl_close();
  auto full = read_bytes(p);
  // Cuts the k-th record, counted from 1, out of the file bytes. For example, k = 2 starts at 193
  // + 31 = 224.
  auto record = [&](int k) {
    size_t at = header_len + static_cast<size_t>(k - 1) * rec_len;
    return std::string(full.begin() + static_cast<long>(at), full.begin() + static_cast<long>(at + rec_len));
  };

  struct Fact {
    const char* what;
    bool holds;
  };
  // The record count is stored little-endian in bytes 4 to 7, and the header and record lengths in
  // bytes 8–9 and 10–11. Descriptor i starts at 32 * (i + 1), with its width at offset 16 and its
  // decimals at 17. So full[32*3+16] is PRICE's width, and full[32+17] is the decimals byte of the
  // character field.
  const Fact facts[] = {
      {"empty table is 32n+33+1 bytes", empty.size() == header_len + 1},
      {"empty table ends with 0x1A", !empty.empty() && empty.back() == 0x1A},
      {"version byte 0x03", full[0] == 0x03},
      {"year byte counts from 1900", full[1] >= 100},
      {"month and day", full[2] >= 1 && full[2] <= 12 && full[3] >= 1 && full[3] <= 31},
      {"record count", full[4] == 3 && full[5] == 0 && full[6] == 0 && full[7] == 0},
      {"header length", full[8] + 256 * full[9] == static_cast<int>(header_len)},
      {"record length", full[10] + 256 * full[11] == static_cast<int>(rec_len)},
      {"code page 437 mark", full[29] == 0x01},
      {"reserved bytes zero",
       std::all_of(full.begin() + 12, full.begin() + 29, [](uint8_t b) { return b == 0; })},
      {"names upper case, NUL padded",
       std::string(full.begin() + 32, full.begin() + 43) == std::string("NAME\0\0\0\0\0\0\0", 11)},
      {"numeric decimals byte", full[32 * 3 + 16] == 7 && full[32 * 3 + 17] == 2},
      {"character decimals byte zero", full[32 + 17] == 0},
      {"terminator", full[header_len - 1] == 0x0D},
      {"file size", full.size() == header_len + 3 * rec_len + 1},
      {"ends with 0x1A", full.back() == 0x1A},
  };
  for (const auto& f : facts) EXPECT_TRUE(f.holds) << f.what;
  // Each record is laid out as a flag byte (blank when live), text left-aligned and blank-padded,
  // numbers right-aligned with their fixed decimals, the date as YYYYMMDD, then one logical
  // character.
  EXPECT_EQ(record(1), " Gretzky   1979   1.5019790801T");
  EXPECT_EQ(record(2), "*Lemieux   1985 -20.00        F");
  EXPECT_EQ(record(3), "                  0.13         ");
}

// Cards with code page 437 letters, blanks, signs and a deleted record.
void write_interop_table(const std::string& p) {
  ASSERT_EQ(
      tbl_create(p, {{"PLAYER", 'C', 20}, {"CARDNO", 'N', 5}, {"VALUE", 'N', 9, 2}, {"ISSUED", 'D', 8}}), 0);
  ASSERT_GE(tbl_open(p), 0);
  const char* players[] = {"Jaromir Jagr", "Teemu Sel\x84nne", "", "Patrick Roy", "Mario Lemieux"};
  for (int i = 0; i < 5; ++i) {
    tbl_go(0);
    EXPECT_EQ(fld_replace(0, players[i]), 0);
    EXPECT_EQ(fld_replace(1, static_cast<double>(i * 37 - 40)), 0);
    EXPECT_EQ(fld_replace(2, i * 1234.567), 0);
    if (i % 2 == 0) {
      EXPECT_EQ(fld_replace(3, "1991120" + std::to_string(i + 1)), 0);
    }
    ASSERT_EQ(tbl_write(0), 0);
  }
  ASSERT_EQ(tbl_delete(4), 0);
  tbl_close();
}

TEST_F(TableFormat, DbfreadReadsWhatWeWrite) {
  if (!have_python_module("dbfread")) GTEST_SKIP() << "/usr/bin/python3 has no dbfread module";
  std::string p = path("INTEROP.DBF");
  write_interop_table(p);
  // The script prints the header's count, the live and deleted counts, then each live record. A
  // date passes through str, so a blank date shows as 'None'.
  std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1],encoding='cp437',load=True)\n"
      "print(t.header.numrecords,len(t.records),len(t.deleted))\n"
      "for r in t.records: print(repr((r['PLAYER'],r['CARDNO'],r['VALUE'],str(r['ISSUED']))))\n"
      "for r in t.deleted: print('deleted',r['PLAYER'])\n";
  // The script goes to a file and the table path is passed as an argument, so neither is quoted
  // inside shell text.
  std::string py = path("read.py");
  table_test::write_bytes(py, std::vector<uint8_t>(script.begin(), script.end()));
  int status = 0;
  // Standard error is merged in so that a Python traceback appears in the assertion message.
  std::string out = run("/usr/bin/python3 " + py + " " + p + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  // The header says 5, with 4 records live and 1 deleted. Patrick Roy appears only as deleted, and
  // VALUE is shown to two decimals: 1234.567 reads 1234.57.
  EXPECT_EQ(out,
            "5 4 1\n"
            "('Jaromir Jagr', -40, 0.0, '1991-12-01')\n"
            "('Teemu Selänne', -3, 1234.57, 'None')\n"
            "('', 34, 2469.13, '1991-12-03')\n"
            "('Mario Lemieux', 108, 4938.27, '1991-12-05')\n"
            "deleted Patrick Roy\n");
}

TEST_F(TableFormat, PgdbfAcceptsWhatWeWrite) {
  int status = 0;
  // command -v searches the PATH; a nonzero status means the tool is absent and the test skips.
  run("command -v pgdbf >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "pgdbf is not installed";
  std::string p = path("INTEROP.DBF");
  write_interop_table(p);
  ASSERT_GE(tbl_open(p), 0);
  // Record 1 (Jaromir Jagr) is marked and packed away, so the tool's output must lack Jaromir but
  // still hold Mario Lemieux.
  ASSERT_EQ(tbl_delete(1), 0);
  ASSERT_EQ(tbl_pack(), 0);
  tbl_close();
  std::string out = run("pgdbf -P -s cp437 " + p + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Mario Lemieux"), std::string::npos) << out;
  EXPECT_EQ(out.find("Jaromir"), std::string::npos) << out;
}

TEST_F(TableFormat, WeReadWhatPythonDbfWrites) {
  if (!have_python_module("dbf")) GTEST_SKIP() << "/usr/bin/python3 has no dbf module";
  std::string p = path("theirs.dbf");
  std::string script =
      "import dbf,sys\n"
      "t=dbf.Table(sys.argv[1],'NAME C(15); YEAR N(4,0); PRICE N(7,2); SEEN D; MINT "
      "L',dbf_type='db3',codepage='cp437')\n"
      "t.open(dbf.READ_WRITE)\n"
      "import datetime\n"
      "t.append(('Bobby Orr',1966,12.5,datetime.date(1966,10,19),True))\n"
      "t.append(('Gordie Howe',1946,-0.75,None,False))\n"
      "t.append(('Bure',1991,1234.5,None,None))\n"
      "dbf.delete(t[1])\n"
      "t.close()\n";
  std::string py = path("write.py");
  table_test::write_bytes(py, std::vector<uint8_t>(script.begin(), script.end()));
  int status = 0;
  std::string out = run("/usr/bin/python3 " + py + " " + p + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;

  // The script wrote a lower-case name; it is opened by the upper-case name, which depends on the
  // library finding a file by its DOS name.
  ASSERT_GE(tbl_open(path("THEIRS.DBF")), 0) << all_messages();
  EXPECT_EQ(tbl_reccount(), 3);
  struct Want {
    const char* name;
    double year, price;
    const char* seen;
    char mint;
    int deleted;
  };
  // The script deleted the second record, so it reads as deleted while still being visited. Dates
  // written as None read back as eight blanks. '?' marks the row whose logical value is not
  // checked.
  const Want want[] = {{"Bobby Orr", 1966, 12.5, "19661019", 'T', 0},
                       {"Gordie Howe", 1946, -0.75, "        ", 'F', 1},
                       {"Bure", 1991, 1234.5, "        ", '?', 0}};
  int k = 0;
  // The walk visits deleted records too, so k must reach exactly 3; the ASSERT_LT keeps a longer
  // walk from indexing past want.
  for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1), ++k) {
    ASSERT_LT(k, 3);
    // NAME comes back at its full width of 15, so the expected text is padded with blanks and cut
    // to 15.
    EXPECT_EQ(fld_str(fld_ref("NAME")), (want[k].name + std::string(15, ' ')).substr(0, 15));
    EXPECT_EQ(fld_double(fld_ref("YEAR")), want[k].year);
    EXPECT_DOUBLE_EQ(fld_double(fld_ref("PRICE")), want[k].price);
    EXPECT_EQ(fld_str(fld_ref("SEEN")), want[k].seen);
    if (want[k].mint != '?') {
      EXPECT_EQ(fld_str(fld_ref("MINT"))[0], want[k].mint);
    }
    EXPECT_EQ(tbl_is_deleted(), want[k].deleted);
  }
  EXPECT_EQ(k, 3);
  EXPECT_TRUE(messages_.empty()) << all_messages();
}

TEST_F(TableFormat, ReadsDbaseMadeFixtures) {
  const std::string dir = std::string(TH_FIXTURES) + "/dbase/";
  if (!std::filesystem::exists(dir + "rooms.dbf")) GTEST_SKIP() << "no dBASE fixtures at " << dir;
  struct Fixture {
    const char* file;
    int32_t count;
    const char* field;
    char type;
    int width;
    const char* first;  // first record's field text
  };
  const Fixture fixtures[] = {
      {"rooms.dbf", 42, "ROOMNAME", 'C', 10, " None     "},
      {"ndx-char.dbf", 28, "V1", 'C', 78, nullptr},
      {"ndx-num.dbf", 594, "FIELD1", 'N', 10, nullptr},
      {"ndx-date.dbf", 297, "FIELD1", 'D', 8, nullptr},
  };
  for (const auto& f : fixtures) {
    // Messages are cleared for each fixture, so the check on messages_ below concerns only this
    // file.
    messages_.clear();
    ASSERT_GE(tbl_open(dir + f.file), 0) << f.file << all_messages();
    EXPECT_EQ(tbl_reccount(), f.count) << f.file;
    int fld = fld_ref(f.field);
    ASSERT_GE(fld, 0) << f.file;
    EXPECT_EQ(fld_type(fld), f.type);
    EXPECT_EQ(fld_width(fld), f.width);
    ASSERT_EQ(tbl_top(), kTblOk);
    if (f.first) {
      EXPECT_EQ(fld_str(fld), f.first) << f.file;
    }
    int32_t n = 0, back = 0;
    // The first pass counts the record tbl_top landed on, then steps forward until skip stops
    // returning kTblOk.
    for (int rc = kTblOk; rc == kTblOk; rc = tbl_skip(1)) ++n;
    // The backward count must match as well, which shows skip(-1) reaches record 1 and then stops.
    for (int rc = tbl_bottom(); rc == kTblOk; rc = tbl_skip(-1)) ++back;
    EXPECT_EQ(n, f.count) << f.file;
    EXPECT_EQ(back, f.count) << f.file;
    EXPECT_TRUE(messages_.empty()) << all_messages();
    tbl_close();
  }
  // Compare every value with dbfread's reading of the same files.
  if (!have_python_module("dbfread")) return;
  for (const auto& f : fixtures) {
    int status = 0;
    // dbfread prints one line for each record, the field's stored bytes decoded as cp437. These
    // lines are compared with this library's field text, record by record.
    std::string theirs =
        run("/usr/bin/python3 -c \"import dbfread,sys\n"
            "for r in dbfread.DBF(sys.argv[1],encoding='cp437',raw=True):\n"
            "  print(r['" +
                std::string(f.field) + "'].decode('cp437'))\" " + dir + f.file,
            &status);
    ASSERT_EQ(status, 0);
    std::ostringstream ours;
    ASSERT_GE(tbl_open(dir + f.file), 0);
    for (int rc = tbl_top(); rc == kTblOk; rc = tbl_skip(1)) ours << fld_str(fld_ref(f.field)) << '\n';
    tbl_close();
    EXPECT_EQ(ours.str(), theirs) << f.file;
  }
}

}  // namespace
