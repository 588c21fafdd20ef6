// One program per collection: a second copy started on the same program
// directory or the same data drive finds the first one's lock, names it, and
// ends with status 1 without writing; once the first one is gone, by exit or
// by being killed, the collection is free again.
#include "core/instance_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "program_run.h"

namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("th_lock_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::string why;
    ASSERT_TRUE(make_sample(dir_.string(), 1, true, &why)) << why;
    std::ofstream(dir_ / "TALHNDH.EXE") << "MZ";
    std::ofstream(dir_ / "TALHND.EXE") << "MZ";
  }
  void TearDown() override {
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      ::waitpid(holder_, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }

  // A process that takes the lock at `host` and keeps it until it is killed.
  void hold_in_child(const std::string& host) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    holder_ = ::fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      char ok = instance_lock_take(host) == 0 ? 'y' : 'n';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');
  }

  // The real program, as a second copy: its exit status and its last screen.
  std::pair<int, std::string> run_program_process(const std::string& keys) {
    std::string cmd = std::string(TH_SCRIPTED_PROGRAM) + " " + dir_.string() + " --script '" + keys +
                      "' --screen 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }

  void set_data_drive(const std::string& letter) {
    std::filesystem::current_path(dir_);
    int ref = tbl_open(user_config_name());
    ASSERT_GE(ref, 0);
    tbl_go(1);
    fld_replace(fld_ref("DATADIR"), letter);
    ASSERT_EQ(tbl_write(1), 0);
    tbl_close();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
  }

  std::filesystem::path dir_;
  pid_t holder_ = -1;
};

TEST_F(InstanceLockTest, SecondCopyNamesTheFirstAndEndsWithoutWriting) {
  // The lock in the program directory, and the one on a data drive D: that
  // is a folder of its own.
  std::filesystem::create_directories(dir_ / "dosdevices" / "d:");
  const struct {
    const char* where;
    std::string lock;
    const char* drive;
  } cases[] = {
      {"program directory", (dir_ / "TALHND.LCK").string(), "C"},
      {"data drive", (dir_ / "dosdevices" / "d:" / "TALHND.LCK").string(), "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    set_data_drive(c.drive);
    hold_in_child(c.lock);
    const DirSnapshot before = snapshot(dir_);
    // Keys that would change the configuration and save it, were the program to go on.
    // Without keys, the run stops where it waits: at the message.
    auto [waiting, message] = run_program_process("");
    EXPECT_EQ(waiting, 3);
    EXPECT_NE(message.find("The collection is in use by process " + std::to_string(holder_) + "."),
              std::string::npos)
        << message;
    auto [status, screen] = run_program_process("Enter Up Up Enter Enter Up Up Enter Up Enter");
    EXPECT_EQ(status, 1) << screen;
    EXPECT_EQ(differences(before, snapshot(dir_)), "");

    // The first copy dies without letting go: the kernel drops its lock.
    ::kill(holder_, SIGKILL);
    ::waitpid(holder_, nullptr, 0);
    holder_ = -1;
    auto [after, screen2] = run_program_process("Up Enter");
    EXPECT_EQ(after, 0) << screen2;  // on to the control program
    EXPECT_EQ(screen2.find("in use"), std::string::npos);
  }
}

TEST_F(InstanceLockTest, TheLockHoldsTheOwnersIdAndIsTakenOnceWithinOneProcess) {
  const std::string lock = (dir_ / "TALHND.LCK").string();
  ASSERT_EQ(instance_lock_take(lock), 0);
  // The data drive may be the program directory itself: taking the same file
  // again must not close it, which would let the lock go.
  ASSERT_EQ(instance_lock_take(lock), 0);
  std::ifstream in(lock);
  long pid = 0;
  in >> pid;
  EXPECT_EQ(pid, static_cast<long>(::getpid()));

  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) ::_exit(instance_lock_take(lock) == ::getppid() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was not seen held by this process";
  release_instance_locks();

  child = ::fork();
  if (child == 0) ::_exit(instance_lock_take(lock) == 0 ? 0 : 1);
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was kept after its release";
}

TEST_F(InstanceLockTest, AReadOnlyPlaceIsNoObstacle) {
  // Where no lock file can be made, this copy cannot write there either: it goes on.
  EXPECT_EQ(instance_lock_take((dir_ / "no such folder" / "TALHND.LCK").string()), -1);
}

}  // namespace
