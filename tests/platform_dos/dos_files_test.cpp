// Drive letters, device names and the DOS error codes that the file layer reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/dos/critical_error.h"
#include "platform/dos/cups_printer.h"
#include "platform/dos/devices.h"
#include "platform/dos/file_io.h"
#include "platform/dos/program.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh program directory and puts the old one back.
class InProgramDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("th_dos_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    critical_error = CriticalErrorState{};
    retry_flag = 0;
    reset_file_ops();
  }
  void TearDown() override {
    reset_file_ops();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  fs::path old_, dir_;
};

TEST(DosErrorCodes, ErrnoMapsToTheDosCode) {
  const struct {
    int err;
    int code;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},  {EACCES, 5},  {EPERM, 5},  {EBADF, 6},
               {ENOMEM, 8}, {EBUSY, 32},  {EAGAIN, 33}, {EEXIST, 80}, {EINVAL, 87}, {ELOOP, 31}, {EXDEV, 31}};
  for (const auto& c : cases) EXPECT_EQ(dos_error_from_errno(c.err), c.code) << "errno " << c.err;
}

TEST_F(InProgramDir, DriveLettersResolveThroughDosdevices) {
  fs::create_directories("dosdevices/a:");
  fs::create_directories("elsewhere");
  fs::create_directory_symlink("../elsewhere", "dosdevices/d:");
  const struct {
    const char* name;
    const char* host;
    int drive;
    bool ready;
  } cases[] = {
      {"HKCARDS.DBF", "HKCARDS.DBF", 2, true},
      {"C:HKCARDS.DBF", "HKCARDS.DBF", 2, true},  // no c: entry: the program directory
      {"a:HKCARDS.DBF", "dosdevices/a:/HKCARDS.DBF", 0, true},
      {"D:REPORT.TXT", "dosdevices/d:/REPORT.TXT", 3, true},
      {"B:HKCARDS.DBF", "dosdevices/b:/HKCARDS.DBF", 1, false},
  };
  for (const auto& c : cases) {
    DosPath p = dos_resolve(c.name);
    EXPECT_EQ(p.host, c.host) << c.name;
    EXPECT_EQ(p.drive, c.drive) << c.name;
    EXPECT_EQ(p.ready, c.ready) << c.name;
  }
}

TEST_F(InProgramDir, DriveCFollowsItsEntryWhenThereIsOne) {
  fs::create_directories("dosdevices/c:");
  EXPECT_EQ(dos_resolve("C:TALHNDH.TOT").host, "dosdevices/c:/TALHNDH.TOT");
}

TEST_F(InProgramDir, MissingDriveEntryIsADriveThatIsNotReady) {
  EXPECT_LT(file_open("A:HKCARDS.DBF", O_RDONLY), 0);
  EXPECT_TRUE(critical_error.pending);
  EXPECT_EQ(critical_error.error_code, kCritNotReady);
  EXPECT_EQ(critical_error.device_word & 0x8000, 0);
  EXPECT_EQ(critical_error.device_word & 0x0f, 0);  // drive A
  EXPECT_EQ(critical_error.last_dos_error, kDosDeviceError);
  EXPECT_EQ(retry_flag, 1);
}

TEST_F(InProgramDir, MissingFileIsAnOrdinaryDosError) {
  EXPECT_LT(file_open("NOFILE.DBF", O_RDONLY), 0);
  EXPECT_FALSE(critical_error.pending);
  EXPECT_EQ(critical_error.last_dos_error, 2);
}

TEST_F(InProgramDir, NamesMatchCaseInsensitivelyWhenTheExactNameIsAbsent) {
  touch("hkcards.dbf");
  fs::create_directories("dosdevices/a:");
  touch("dosdevices/a:/Hperson.Dbf");
  int fd = file_open("HKCARDS.DBF", O_RDONLY);
  EXPECT_GE(fd, 0);
  file_close(fd);
  fd = file_open("A:HPERSON.DBF", O_RDONLY);
  EXPECT_GE(fd, 0);
  file_close(fd);
  EXPECT_EQ(dos_find_case("HKCARDS.DBF"), "hkcards.dbf");
}

// Device faults become critical errors with the code the DOS handler would have seen.
TEST_F(InProgramDir, DeviceFaultsBecomeCriticalErrors) {
  static int injected;
  const struct {
    int err;
    bool on_device;
    uint8_t code;
  } cases[] = {
      {EROFS, false, kCritWriteProtect}, {EIO, false, kCritWriteFault},     {ENOSPC, false, kCritWriteFault},
      {ENOSPC, true, kCritOutOfPaper},   {ENOMEDIUM, false, kCritNotReady},
  };
  for (const auto& c : cases) {
    critical_error = CriticalErrorState{};
    touch("DATA.DBF");
    int fd = c.on_device ? file_open_host("/dev/null", O_WRONLY) : file_open("DATA.DBF", O_RDWR);
    ASSERT_GE(fd, 0);
    injected = c.err;
    FileOps ops = system_file_ops();
    ops.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
      errno = injected;
      return -1;
    };
    ops.write = [](int, const void*, size_t) -> ssize_t {
      errno = injected;
      return -1;
    };
    set_file_ops(ops);
    bool ok = c.on_device ? file_write(fd, "x", 1) : file_pwrite(fd, "x", 1, 0);
    reset_file_ops();
    file_close(fd);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(critical_error.pending) << "errno " << c.err;
    EXPECT_EQ(critical_error.error_code, c.code) << "errno " << c.err;
    EXPECT_EQ(critical_error.last_dos_error, kDosDeviceError);
    if (c.on_device)
      EXPECT_NE(critical_error.device_word & 0x8000, 0);
    else
      EXPECT_EQ(critical_error.device_word, 2);  // disk on drive C
  }
}

// A disk's device word names its drive by the whole drive number, whether the
// file was named by drive letter or reached by its path under dosdevices/.
TEST_F(InProgramDir, DeviceWordCarriesEveryDriveLetter) {
  const struct {
    char letter;
    uint16_t drive;
  } cases[] = {{'A', 0}, {'P', 15}, {'Q', 16}, {'Z', 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    critical_error = CriticalErrorState{};
    EXPECT_LT(file_open(std::string(1, c.letter) + ":HKCARDS.DBF", O_RDONLY), 0);  // no entry: not ready
    EXPECT_EQ(critical_error.error_code, kCritNotReady);
    EXPECT_EQ(critical_error.device_word, c.drive);

    const std::string entry = std::string("dosdevices/") + static_cast<char>(c.letter - 'A' + 'a') + ":";
    fs::create_directories(entry);
    touch(entry + "/OLD.DBF");
    critical_error = CriticalErrorState{};
    FileOps ops = system_file_ops();
    ops.unlink = [](const char*) {
      errno = EIO;
      return -1;
    };
    set_file_ops(ops);
    EXPECT_FALSE(file_remove(entry + "/OLD.DBF"));
    reset_file_ops();
    EXPECT_EQ(critical_error.error_code, kCritWriteFault);
    EXPECT_EQ(critical_error.device_word, c.drive);
  }
}

// A write that stops part way tells how much got out, so that the caller's
// retry can send only the rest.
TEST_F(InProgramDir, AWriteThatStopsPartWaySaysHowMuchGotOut) {
  static int calls;
  calls = 0;
  FileOps ops = system_file_ops();
  ops.write = [](int fd, const void* b, size_t) -> ssize_t {
    if (++calls == 1) return ::write(fd, b, 3);  // a nearly full disk
    errno = ENOSPC;
    return -1;
  };
  ops.pwrite = [](int fd, const void* b, size_t, off_t o) -> ssize_t {
    if (++calls == 1) return ::pwrite(fd, b, 3, o);
    errno = ENOSPC;
    return -1;
  };
  for (bool positioned : {false, true}) {
    SCOPED_TRACE(positioned ? "pwrite" : "write");
    calls = 0;
    int fd = file_open("REPORT.TXT", O_RDWR | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    set_file_ops(ops);
    size_t put = 99;
    EXPECT_FALSE(positioned ? file_pwrite(fd, "LINE 1\r\n", 8, 0, &put)
                            : file_write(fd, "LINE 1\r\n", 8, &put));
    EXPECT_EQ(put, 3u);
    EXPECT_EQ(critical_error.error_code, kCritWriteFault);
    reset_file_ops();
    // Room again: the rest, and only the rest, completes the line.
    EXPECT_TRUE(positioned ? file_pwrite(fd, "LINE 1\r\n" + put, 8 - put, static_cast<off_t>(put), &put)
                           : file_write(fd, "LINE 1\r\n" + put, 8 - put, &put));
    EXPECT_EQ(put, 5u);
    file_close(fd);
    std::ifstream in("REPORT.TXT", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "LINE 1\r\n");
  }
}

// A write past the file-size limit the run was started with (ulimit -f)
// fails as a full disk does, and the program lives on to say so. Run in a
// child of its own, which the limit then holds: 0 when all went as it should.
int write_past_the_file_size_limit() {
  ignore_write_signals();
  const struct rlimit limit = {4096, 4096};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
  const int fd = file_open("BIG.DBF", O_RDWR | O_CREAT);
  const std::string bytes(8192, 'x');
  size_t put = 0;
  const bool ok = file_write(fd, bytes.data(), bytes.size(), &put);
  const bool told = critical_error.pending && critical_error.error_code == kCritWriteFault;
  return !ok && put == 4096 && told ? 0 : 2;
}

TEST_F(InProgramDir, AWritePastTheFileSizeLimitIsADiskFault) {
  EXPECT_EXIT(std::_Exit(write_past_the_file_size_limit()), testing::ExitedWithCode(0), "");
}

// A named pipe where a file is looked for is opened without waiting for a
// program at its far end, and reads as no file at all, so that a table or
// totals file standing there is refused instead of holding the program.
TEST_F(InProgramDir, APipeWhereAFileIsLookedForIsOpenedWithoutWaiting) {
  ASSERT_EQ(::mkfifo("HKCARDS.DBF", 0600), 0);
  std::ofstream("PLAIN.DBF") << "x";
  for (int flags : {O_RDONLY, O_RDWR}) {
    const int fd = file_open("HKCARDS.DBF", flags);
    ASSERT_GE(fd, 0) << flags;
    char byte = 0;
    EXPECT_FALSE(file_pread(fd, &byte, 1, 0)) << flags;  // a pipe has no places to read at
    file_close(fd);
    // Files are written and read as before: the open leaves no flag behind.
    const int plain = file_open("PLAIN.DBF", flags);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(::fcntl(plain, F_GETFL) & O_NONBLOCK, 0) << flags;
    file_close(plain);
  }
}

// A printer on a named pipe whose reader went away: the write fails as a
// device write fault (the printer error follows), and the program lives on.
TEST_F(InProgramDir, PipeWithoutAReaderIsADeviceWriteFault) {
  ignore_write_signals();
  fs::create_directories("dosdevices");
  ASSERT_EQ(::mkfifo("dosdevices/lpt1", 0600), 0);
  int reader = ::open("dosdevices/lpt1", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  int fd = file_open_host(dos_device_host("LPT1"), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(file_write(fd, "HEADER\r\n", 8));
  ::close(reader);
  size_t put = 99;
  EXPECT_FALSE(file_write(fd, "LINE 1\r\n", 8, &put));
  EXPECT_EQ(errno, EPIPE);
  EXPECT_EQ(put, 0u);
  file_close(fd);
  EXPECT_TRUE(critical_error.pending);
  EXPECT_EQ(critical_error.error_code, kCritWriteFault);
  EXPECT_NE(critical_error.device_word & kCharacterDevice, 0);
}

TEST_F(InProgramDir, ReadFaultIsCode11) {
  touch("DATA.DBF");
  int fd = file_open("DATA.DBF", O_RDONLY);
  ASSERT_GE(fd, 0);
  FileOps ops = system_file_ops();
  ops.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  set_file_ops(ops);
  char b;
  EXPECT_FALSE(file_pread(fd, &b, 1, 0));
  reset_file_ops();
  file_close(fd);
  EXPECT_EQ(critical_error.error_code, kCritReadFault);
}

TEST_F(InProgramDir, ReportDevicesMapToDosdevicesThenToTheMachine) {
  fs::create_directories("dosdevices");
  touch("dosdevices/lpt2");
  EXPECT_EQ(dos_device_host("LPT2"), "dosdevices/lpt2");
  EXPECT_EQ(dos_device_host("COM3"), "/dev/ttyS2");
  EXPECT_EQ(dos_device_host("COM1"), "/dev/ttyS0");
  std::string lpt1 = dos_device_host("LPT1");
  EXPECT_TRUE(lpt1 == "/dev/usb/lp0" || lpt1 == "/dev/lp0") << lpt1;
  EXPECT_EQ(dos_device_host("PRN"), lpt1);
  EXPECT_EQ(dos_device_host("REPORT.TXT"), "REPORT.TXT");
  EXPECT_EQ(dos_device_host("LPT4"), "LPT4");
  EXPECT_TRUE(is_dos_device_name("com2"));
  EXPECT_FALSE(is_dos_device_name("COM4"));
}

// A link to "cups:QUEUE" names a CUPS queue; other dangling links are not
// mappings. Without a server (the tests point CUPS at a socket that does not
// exist) a mapped port fails to open like any port that is not there, and
// LPT1 goes to the raw devices.
TEST_F(InProgramDir, PortsLinkedToCupsQueuesOpenOnlyWhereAServerAnswers) {
  fs::create_directories("dosdevices");
  fs::create_symlink("cups:Office", "dosdevices/lpt2");
  fs::create_symlink("cups:", "dosdevices/prn");
  fs::create_symlink("nowhere/lp9", "dosdevices/lpt3");
  EXPECT_EQ(dos_device_host("LPT2"), "cups:Office");
  EXPECT_EQ(dos_device_host("prn"), "cups:");
  EXPECT_EQ(dos_device_host("LPT3"), "/dev/lp2");
  std::string lpt1 = dos_device_host("LPT1");
  EXPECT_TRUE(lpt1 == "/dev/usb/lp0" || lpt1 == "/dev/lp0") << lpt1;

  EXPECT_EQ(file_open_host("cups:Office", O_WRONLY), -1);
  EXPECT_EQ(file_open_host(dos_device_host("PRN"), O_WRONLY), -1);
  // A run that opened nothing has nothing to send or cancel.
  print_job_title("1991-92 Upper Deck CHECKLIST REPORT");
  EXPECT_TRUE(print_run_end());
}

TEST(ProgramDirectory, ComesFromArgumentZeroOrTheRunningFile) {
  EXPECT_EQ(program_directory("/opt/th/TALHNDH.EXE"), "/opt/th");
  EXPECT_EQ(program_directory("./TALHNDH.EXE"), ".");
  std::string self = program_directory("TALHNDH.EXE");  // no slash: the running file's folder
  EXPECT_FALSE(self.empty());
  EXPECT_TRUE(fs::exists(self));
}

}  // namespace
