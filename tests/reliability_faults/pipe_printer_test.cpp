// A printer on a named pipe whose reader goes away in the middle of a report:
// the program shows the printer error instead of dying of SIGPIPE, Esc
// abandons the report, and the run goes on to its normal end.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "program_run.h"

namespace {

constexpr std::size_t kReaderTakes = 700;

// The far end of the pipe: takes 700 bytes and leaves. It keeps the pipe open
// for writing too until then, so that the program's open finds a reader, and
// shrinks the pipe to one page, so that a report of a few pages must wait
// for it and then meets the pipe without a reader.
class LeavingReader {
 public:
  explicit LeavingReader(const std::string& fifo) {
    fd_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ >= 0) ::fcntl(fd_, F_SETPIPE_SZ, 4096);
    thread_ = std::thread([this] { take(); });
  }
  ~LeavingReader() { finish(); }
  // Called once the program has ended: a reader still waiting gives up.
  void finish() {
    program_done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::string& got() const { return got_; }

 private:
  void take() {
    while (fd_ >= 0 && got_.size() < kReaderTakes && !program_done_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[kReaderTakes];
      ssize_t n = ::read(fd_, buf, kReaderTakes - got_.size());
      if (n <= 0) break;
      got_.append(buf, static_cast<std::size_t>(n));
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::string got_;
  std::atomic<bool> program_done_{false};
  std::thread thread_;
};

TEST(PipePrinter, AReaderThatLeavesIsAPrinterErrorAndTheRunGoesOn) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("th_pipe_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "dosdevices");
  std::string why;
  ASSERT_TRUE(make_sample(dir.string(), 1, true, &why)) << why;
  std::ofstream(dir / "TALHNDH.EXE") << "MZ";
  std::ofstream(dir / "TALHND.EXE") << "MZ";
  const std::string fifo = (dir / "dosdevices" / "lpt1").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The program starts with SIGPIPE as a shell gives it (an ignored signal
  // would be inherited and hide a program that does not ignore it itself).
  std::signal(SIGPIPE, SIG_DFL);

  // Printer port LPT1, then the checklist of the current set (some 40 KB).
  const std::string print = "Up Up Enter Enter Enter Down Down Down Enter Enter Enter Enter";
  {
    // The keys end at the message: the program is alive and shows it.
    LeavingReader reader(fifo);
    auto [status, screen] = scripted_run(dir, print, "--no-typeahead");
    reader.finish();
    EXPECT_EQ(status, 3) << screen;  // waiting for a key, not killed by a signal
    EXPECT_NE(screen.find("Printer error.  Check that the printer is online and ready."), std::string::npos)
        << screen;
    EXPECT_EQ(reader.got().size(), kReaderTakes);
    EXPECT_NE(reader.got().find("TALLYHOUND - HOCKEY EDITION"), std::string::npos);
  }
  {
    // Esc abandons the report; the main menu is back and the run ends as usual.
    LeavingReader reader(fifo);
    auto [status, screen] = scripted_run(dir, print + " Esc Up Enter", "--no-typeahead");
    reader.finish();
    EXPECT_EQ(status, 0) << screen;
    EXPECT_EQ(reader.got().size(), kReaderTakes);
  }
  fs::remove_all(dir);
}

}  // namespace
