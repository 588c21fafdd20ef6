// The report output channel: header, files, ports, printer faults, the screen.
#include "reports/report_channel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "fault_plan.h"
#include "report_test_support.h"

namespace fs = std::filesystem;

namespace {

// Every write the channel makes, and a rule that can make one fail.
struct WriteLog {
  std::vector<std::string> attempts;
  std::function<int(const std::string& bytes, std::size_t call)> fail;  // errno, or 0
};
WriteLog g_log;

ssize_t logging_write(int fd, const void* buf, size_t n) {
  std::string bytes(static_cast<const char*>(buf), n);
  g_log.attempts.push_back(bytes);
  if (g_log.fail) {
    if (int err = g_log.fail(bytes, g_log.attempts.size())) {
      errno = err;
      return -1;
    }
  }
  return ::write(fd, buf, n);
}

class ChannelTest : public ReportDirTest {
 protected:
  void SetUp() override {
    ReportDirTest::SetUp();
    g_log = WriteLog{};
    FileOps ops = system_file_ops();
    ops.write = logging_write;
    set_file_ops(ops);
  }
  std::size_t attempts_of(const std::string& bytes) const {
    std::size_t n = 0;
    for (const auto& a : g_log.attempts) n += a == bytes;
    return n;
  }
  // The printer port LPT1 as a plain file, so its bytes can be read back.
  fs::path port_file(const std::string& name = "lpt1") {
    fs::create_directories("dosdevices");
    fs::path p = fs::path("dosdevices") / name;
    write_bytes(p, "");
    return p;
  }
};

const std::string kPrinterError = "Printer error.  Check that the printer is online and ready.";
const std::string kTwoLines = kTestHeader + "\r\nLINE 1\r\nLINE 2\r\n";

TEST(EditionHeader, DateEditionAndTimeInEightyColumns) {
  auto at = [](int year, int mon, int day, int hour, int min) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    return t;
  };
  const struct {
    int edition;
    std::tm when;
    std::string line;
  } cases[] = {
      {3, at(2005, 3, 7, 9, 4), kTestHeader},
      {1, at(2000, 12, 31, 23, 59),
       "12/31/00                 TALLYHOUND - BASEBALL EDITION                     23:59"},
      {2, at(1991, 1, 2, 0, 0),
       "01/02/91                 TALLYHOUND - FOOTBALL EDITION                     00:00"},
      {4, at(2109, 10, 5, 13, 30),
       "10/05/09                TALLYHOUND - BASKETBALL EDITION                    13:30"},
      {0, at(2005, 3, 7, 9, 4), ""},
      {5, at(2005, 3, 7, 9, 4), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edition_header(c.edition, c.when), c.line) << c.edition;
    if (!c.line.empty()) {
      EXPECT_EQ(c.line.size(), 80u);
    }
  }
}

TEST_F(ChannelTest, FileReportIsDosTextEndedByTwoLineEnds) {
  open_progress_window();
  keys("Enter");
  ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));
  EXPECT_EQ(read_bytes("REPORT.TXT"), kTwoLines + "\r\n\r\n");
  // The name question: prompt, pre-filled name, extension.
  EXPECT_NE(fe_.snapshots.at(0).at(18).find("File name: REPORT  .TXT"), std::string::npos);
  EXPECT_EQ(progress_window, nullptr);
  EXPECT_FALSE(report_channel.abandoned);
}

TEST_F(ChannelTest, FileNameQuestion) {
  const struct {
    const char* before;
    const char* keys;
    const char* file;
    const char* after;
  } cases[] = {
      {"REPORT  ", "Enter", "REPORT.TXT", "REPORT  "},
      {"", "m i n e Esc", "MINE.TXT", "mine    "},                    // Esc keeps the typed name
      {"", "Enter", "REPORT.TXT", "        "},                        // a blank name writes REPORT.TXT
      {"OLDNAME", "Home Del Del Del x Tab", "XAME.TXT", "xAME    "},  // any key that ends the field
  };
  for (const auto& c : cases) {
    report_reset_run();
    settings.PRTFILE = c.before;
    keys(c.keys);
    ASSERT_TRUE(run_report({"LINE 1", "LINE 2"})) << c.keys;
    EXPECT_EQ(read_bytes(c.file), kTwoLines + "\r\n\r\n") << c.keys;
    EXPECT_EQ(settings.PRTFILE, c.after) << c.keys;
    fs::remove(c.file);
  }
}

TEST_F(ChannelTest, ExistingFileIsOverwrittenAppendedOrKept) {
  const std::string old = "OLD\r\n";
  const std::string report = kTwoLines + "\r\n\r\n";
  const struct {
    const char* keys;
    std::string file;
    bool cancelled;
  } cases[] = {
      {"Enter Enter", report, false},
      {"Enter Down Enter", old + report, false},
      {"Enter Down Down Enter", old, true},
      {"Enter Esc", old, true},
  };
  for (const auto& c : cases) {
    report_reset_run();
    write_bytes("REPORT.TXT", old);
    keys(c.keys);
    ASSERT_TRUE(run_report({"LINE 1", "LINE 2"})) << c.keys;
    EXPECT_EQ(read_bytes("REPORT.TXT"), c.file) << c.keys;
    EXPECT_EQ(report_channel.file_cancelled, c.cancelled) << c.keys;
    EXPECT_EQ(report_channel.abandoned, c.cancelled) << c.keys;
    EXPECT_TRUE(fe_.ever_showed("File Already Exists"));
    if (c.cancelled) {
      // A further report of the same run writes nothing and asks nothing.
      ASSERT_TRUE(run_report({"MORE"})) << c.keys;
      EXPECT_EQ(read_bytes("REPORT.TXT"), old) << c.keys;
    }
  }
}

TEST_F(ChannelTest, LaterReportsOfARunAppendWithoutAsking) {
  keys("Enter");
  ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));
  ASSERT_TRUE(run_report({"SECOND"}));  // no key: no question may be asked
  EXPECT_EQ(read_bytes("REPORT.TXT"), kTwoLines + "\r\n\r\n" + kTestHeader + "\r\nSECOND\r\n\r\n\r\n");
  EXPECT_EQ(fe_.keys_left(), 0u);
}

TEST_F(ChannelTest, FileGoneBeforeALaterReportCannotBeOpened) {
  keys("Enter");
  ASSERT_TRUE(run_report({"LINE 1"}));
  fs::remove("REPORT.TXT");
  // Dismiss the open error, then Esc at the printer error of the header.
  keys("Enter Esc");
  ASSERT_TRUE(run_report({"LINE 1"}));
  EXPECT_TRUE(fe_.ever_showed("Printing error.  Cannot open FILE."));
  EXPECT_TRUE(fe_.ever_showed(kPrinterError));
  EXPECT_TRUE(report_channel.abandoned && report_channel.printer_abandoned);
  EXPECT_FALSE(fs::exists("REPORT.TXT"));
}

TEST_F(ChannelTest, NamesDosRefusesFailToOpenAndWriteNothingAnywhere) {
  fs::create_directories("sub");
  for (const char* name : {"sub/x", "../up", "c:x", "a*", "a.b"}) {
    report_reset_run();
    settings.PRTFILE = "";
    for (char c : std::string(name)) keys(std::string(1, c));
    keys("Enter Enter Esc");
    ASSERT_TRUE(run_report({"LINE 1"})) << name;
    EXPECT_TRUE(fe_.ever_showed("Printing error.  Cannot open FILE.")) << name;
    EXPECT_TRUE(report_channel.printer_abandoned) << name;
    fe_.snapshots.clear();
  }
  EXPECT_TRUE(fs::is_empty("sub"));
  EXPECT_FALSE(fs::exists("../UP.TXT"));
  EXPECT_FALSE(fs::exists("../up.TXT"));
  for (const auto& e : fs::directory_iterator(".")) {
    std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "sub" || n == "TALHNDH.EXE" || n == "TALHND.EXE") << n;
  }
  EXPECT_TRUE(valid_report_file_name("REPORT"));
  EXPECT_TRUE(valid_report_file_name("MY-REP_1"));
}

TEST_F(ChannelTest, PortThatCannotBeOpened) {
  fs::create_directories("dosdevices/lpt1");  // a folder takes no output
  settings.PRINTER = "LPT1";
  keys("Enter Esc");
  ASSERT_TRUE(run_report({"LINE 1"}));
  EXPECT_TRUE(fe_.ever_showed("Printing error.  Cannot open LPT1."));
  EXPECT_TRUE(fe_.ever_showed(kPrinterError));
  EXPECT_TRUE(report_channel.abandoned && report_channel.printer_abandoned);
  EXPECT_EQ(fe_.keys_left(), 0u);
}

TEST_F(ChannelTest, PortsGetDosTextAndTheClosingFormFeedOrLineEnds) {
  const struct {
    const char* printer;
    const char* ff;
    const char* device;
    std::string closing;
  } cases[] = {
      {"LPT1", "Y", "lpt1", "\f"},
      {"COM2", "N", "com2", "\r\n\r\n"},
      {"PRN", "Y", "prn", "\f"},  // not offered by the menu, still opened by name
      {"LPT3", "No", "lpt3", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    report_reset_run();
    settings.PRINTER = c.printer;
    settings.FF = c.ff;
    fs::path p = port_file(c.device);
    write_bytes(p, "EARLIER\r\n");  // a printer keeps what it already printed
    ASSERT_TRUE(run_report({"LINE 1", "LINE 2"})) << c.printer;
    EXPECT_EQ(read_bytes(p), "EARLIER\r\n" + kTwoLines + c.closing) << c.printer;
  }
}

TEST_F(ChannelTest, PrinterOutOfPaperRetriesUntilEsc) {
  fs::create_directories("dosdevices");
  fs::create_symlink("/dev/full", "dosdevices/lpt1");
  settings.PRINTER = "LPT1";
  keys("Enter Esc");                              // retry once, then give up
  ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));  // no message after Esc
  EXPECT_TRUE(fe_.ever_showed(kPrinterError));
  EXPECT_EQ(fe_.snapshots.size(), 2u);
  EXPECT_TRUE(report_channel.abandoned && report_channel.printer_abandoned);
  // The header twice, nothing else of the report, the form feed once more.
  const std::vector<std::string> expected = {kTestHeader + "\r\n", kTestHeader + "\r\n", "\f"};
  EXPECT_EQ(g_log.attempts, expected);
  // The fault is what DOS reported for a printer without paper.
  EXPECT_TRUE(critical_error.pending);
  EXPECT_EQ(critical_error.error_code, kCritOutOfPaper);
  EXPECT_TRUE(critical_error.device_word & kCharacterDevice);
}

TEST_F(ChannelTest, RetryAfterAFaultWritesTheLineOnce) {
  fs::path p = port_file();
  settings.PRINTER = "LPT1";
  g_log.fail = [](const std::string& bytes, std::size_t call) {
    return bytes == "LINE 1\r\n" && call == 2 ? EIO : 0;
  };
  keys("Enter");
  ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));
  EXPECT_EQ(read_bytes(p), kTwoLines + "\f");
  EXPECT_EQ(attempts_of("LINE 1\r\n"), 2u);
  EXPECT_FALSE(report_channel.abandoned);
}

// A nearly full disk or a printer that stops part way: half of what was
// sent gets out, then the write fails. After the printer error and a key,
// only the rest is sent: the output equals a run without a fault. A port
// gets each line on its own (the header is write 1, LINE 1 write 2); a short
// report file goes out as one block at the report's end.
TEST_F(ChannelTest, AWriteThatStopsPartWayIsResumedWithTheRestOnly) {
  const struct {
    const char* printer;
    std::string closing;
    long failing_write;
  } cases[] = {{"FILE", "\r\n\r\n", 1}, {"LPT1", "\f", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    report_reset_run();
    fe_.snapshots.clear();
    settings.PRINTER = c.printer;
    const bool file = c.printer == std::string("FILE");
    fs::path p = file ? fs::path("REPORT.TXT") : port_file();
    if (file) keys("Enter");  // the file name
    keys("Enter");            // the key that answers the printer error
    {
      FaultPlan plan(FaultKind::ShortWrite, c.failing_write, ENOSPC);
      ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));
      EXPECT_TRUE(plan.fired());
    }
    EXPECT_TRUE(fe_.ever_showed(kPrinterError));
    EXPECT_EQ(fe_.keys_left(), 0u);
    EXPECT_EQ(read_bytes(p), kTwoLines + c.closing);
    EXPECT_FALSE(report_channel.abandoned);
    fs::remove(p);
  }
}

// A report of 3,000 lines of 70 characters, several file blocks long, and
// what its lines make in the file: the header and every line, in DOS text.
std::pair<std::vector<std::string>, std::string> long_report() {
  std::vector<std::string> lines;
  std::string out = kTestHeader + "\r\n";
  for (int i = 1; i <= 3000; ++i) {
    lines.push_back("LINE " + std::to_string(i) + std::string(64, '.'));
    out += lines.back() + "\r\n";
  }
  return {lines, out};
}

// A report file longer than what is written at once: the disk fills up
// while lines are still due. The printer error comes then, not at the end:
// a key sends the rest and the file equals a run without a fault; Esc stops
// the report there, and the file holds what got out and the closing line
// ends tried once more.
TEST_F(ChannelTest, AFileThatFillsUpMidReportOffersRetryOrEscThen) {
  const auto [lines, lines_out] = long_report();
  const std::string whole = lines_out + "\r\n\r\n";
  const struct {
    const char* key;
    bool abandoned;
  } cases[] = {{"Enter", false}, {"Esc", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    report_reset_run();
    fs::remove("REPORT.TXT");
    fe_.snapshots.clear();
    keys("Enter");  // the file name
    keys(c.key);    // the answer to the printer error
    std::size_t formatted = 0;
    {
      FaultPlan plan(FaultKind::ShortWrite, 2, ENOSPC);
      report_begin();
      // As every report does: no further line once the report is abandoned.
      for (const auto& l : lines) {
        if (report_channel.abandoned) break;
        report_printf("%s", l.c_str());
        ++formatted;
      }
      report_end();
      EXPECT_TRUE(plan.fired());
    }
    EXPECT_TRUE(fe_.ever_showed(kPrinterError));
    EXPECT_EQ(fe_.keys_left(), 0u);
    EXPECT_EQ(report_channel.abandoned, c.abandoned);
    EXPECT_EQ(report_channel.printer_abandoned, c.abandoned);
    const std::string file = read_bytes("REPORT.TXT");
    if (!c.abandoned) {
      EXPECT_EQ(formatted, lines.size());
      EXPECT_EQ(file, whole);
      continue;
    }
    EXPECT_LT(formatted, lines.size());
    ASSERT_GT(file.size(), 4u);
    const std::string out = file.substr(0, file.size() - 4);
    EXPECT_EQ(file.substr(out.size()), "\r\n\r\n");
    EXPECT_LT(out.size(), whole.size() - 4);
    EXPECT_EQ(whole.compare(0, out.size(), out), 0) << "not what the report wrote";
  }
}

// The terminal goes away in the middle of a file report: the run ends there,
// and the lines reported before it are in the file.
TEST_F(ChannelTest, LostTerminalDuringAFileReportKeepsTheLinesBeforeIt) {
  write_bytes("REPORT.TXT", "");
  report_channel.file_chosen = true;  // a later report of the run: no question
  report_channel.path = "REPORT.TXT";
  fe_.lose_terminal_at_end();
  fe_.typeahead = 1;
  fe_.polls_before_typeahead = 2;  // lost while LINE 2 is due
  EXPECT_EXIT(run_report({"LINE 1", "LINE 2", "LINE 3"}), testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_bytes("REPORT.TXT"), kTestHeader + "\r\nLINE 1\r\n");
}

// The terminal lost at the printer error of a file that filled up part way
// through a block: the rest of that block still goes out, so the file ends
// with whole lines the report wrote, not inside a line.
TEST_F(ChannelTest, LostTerminalAtAFullFileWritesTheRestOfTheBlock) {
  const auto [lines, whole] = long_report();
  fs::remove("REPORT.TXT");
  keys("Enter");  // the file name; the printer error then finds the terminal gone
  fe_.lose_terminal_at_end();
  EXPECT_EXIT(
      {
        FaultPlan plan(FaultKind::ShortWrite, 2, ENOSPC);  // the second block gets out in part
        report_begin();
        for (const auto& l : lines) report_printf("%s", l.c_str());
        report_end();
      },
      testing::ExitedWithCode(1), "");
  const std::string file = read_bytes("REPORT.TXT");
  EXPECT_GT(file.size(), 2 * 64 * 1024 - 100u) << "the second block is not whole";
  EXPECT_EQ(whole.compare(0, file.size(), file), 0) << "not what the report wrote";
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

TEST_F(ChannelTest, FormFeedFailingAtTheEndIsTriedOnceMoreSilently) {
  fs::path p = port_file();
  settings.PRINTER = "LPT1";
  g_log.fail = [](const std::string& bytes, std::size_t) { return bytes == "\f" ? ENOSPC : 0; };
  keys("Esc");  // one message only: a second would find no key
  ASSERT_TRUE(run_report({"LINE 1", "LINE 2"}));
  EXPECT_EQ(read_bytes(p), kTwoLines);
  EXPECT_EQ(attempts_of("\f"), 2u);
  EXPECT_TRUE(report_channel.printer_abandoned);
}

TEST_F(ChannelTest, EscTypedDuringOutputAbandonsAndStillEjects) {
  const struct {
    const char* printer;
    std::string closing;
  } cases[] = {{"LPT1", "\f"}, {"FILE", "\r\n\r\n"}};
  for (const auto& c : cases) {
    report_reset_run();
    settings.PRINTER = c.printer;
    fs::path p = c.printer == std::string("FILE") ? fs::path("REPORT.TXT") : port_file();
    if (c.printer == std::string("FILE")) keys("Enter");
    // Esc arrives while LINE 2 is due: header and LINE 1 are out.
    keys("Esc");
    fe_.typeahead = c.printer == std::string("FILE") ? 2 : 1;  // the name's Enter comes first
    fe_.polls_before_typeahead = 2;
    ASSERT_TRUE(run_report({"LINE 1", "LINE 2", "LINE 3"})) << c.printer;
    EXPECT_EQ(read_bytes(p), kTestHeader + "\r\nLINE 1\r\n" + c.closing) << c.printer;
    EXPECT_TRUE(report_channel.abandoned);
    EXPECT_FALSE(report_channel.printer_abandoned);
    EXPECT_FALSE(fe_.ever_showed(kPrinterError));
  }
}

// ---- the screen ------------------------------------------------------------

class ScreenTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    settings.PRINTER = "SCRN";
  }
  static std::string row(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
};

TEST_F(ScreenTest, TwentyFourRowsShowWithoutAPause) {
  open_progress_window();
  keys("Enter");  // only the wait at the end
  ASSERT_TRUE(run_report(numbered_lines(23)));
  EXPECT_EQ(progress_window, nullptr);
  ASSERT_EQ(fe_.snapshots.size(), 1u);
  const auto& s = fe_.snapshots[0];
  EXPECT_EQ(s[0], row(""));
  EXPECT_EQ(s[1], kTestHeader);  // a full-width line takes one row
  for (int i = 1; i <= 23; ++i)
    EXPECT_EQ(s[static_cast<std::size_t>(i + 1)], row("LINE " + std::to_string(i)));
  // The window is gone once the key came.
  EXPECT_EQ(fe_.text(1), row(""));
}

TEST_F(ScreenTest, PausesAfterTwentyFourRowsThenEveryTwentyFive) {
  for (bool prompt : {false, true}) {
    fe_.snapshots.clear();
    report_reset_run();
    report_channel.pause_prompt = prompt;
    keys("Enter Enter Enter");
    ASSERT_TRUE(run_report(numbered_lines(73)));  // header + 73 = 74 lines: pauses at 25 and 50
    ASSERT_EQ(fe_.snapshots.size(), 3u);
    const auto& first = fe_.snapshots[0];
    EXPECT_EQ(first[1].substr(0, 8), "03/07/05");
    EXPECT_EQ(first[24].substr(0, 7), "LINE 23");
    const auto& second = fe_.snapshots[1];
    EXPECT_EQ(second[0].substr(0, 8), "LINE 24 ");  // a fresh screenful of 25
    EXPECT_EQ(second[24].substr(0, 8), "LINE 48 ");
    const auto& end = fe_.snapshots[2];
    EXPECT_EQ(end[24].substr(0, 8), "LINE 73 ");
    EXPECT_EQ(end[0].substr(0, 8), "LINE 49 ");
    for (const auto* s : {&first, &second}) {
      EXPECT_EQ((*s)[23].substr(75), prompt ? "PRESS" : "     ");
      EXPECT_EQ((*s)[24].substr(75), prompt ? "A KEY" : "     ");
    }
    EXPECT_EQ(end[23].substr(75), "     ");
  }
}

TEST_F(ScreenTest, EscAtAPauseAbandonsWithoutTheFinalWait) {
  keys("Esc");
  ASSERT_TRUE(run_report(numbered_lines(40)));
  EXPECT_EQ(fe_.snapshots.size(), 1u);
  EXPECT_TRUE(report_channel.abandoned);
}

TEST_F(ScreenTest, EscTypedDuringOutputStopsTheReport) {
  keys("Esc");
  fe_.typeahead = 1;
  fe_.polls_before_typeahead = 3;
  ASSERT_TRUE(run_report(numbered_lines(40)));  // no pause and no final wait
  EXPECT_EQ(fe_.snapshots.size(), 1u);          // the Esc itself
  EXPECT_TRUE(report_channel.abandoned);
  EXPECT_EQ(fe_.keys_left(), 0u);
}

}  // namespace
