// One program per collection: a second copy started on the same program
// directory or the same data drive finds the first one's lock, names it, and
// ends with status 1 without writing; once the first one is gone, by exit or
// by being killed, the collection is free again.
#include "core/instance_lock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/main_menu.h"
#include "lock_holder.h"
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
    return scripted_run(dir_, keys);
  }

  void set_data_drive(const std::string& letter) {
    std::filesystem::current_path(dir_);
    int ref = tbl_open(user_config_name());
    ASSERT_GE(ref, 0);
    tbl_go(1);
    EXPECT_EQ(fld_replace(fld_ref("DATADIR"), letter), 0);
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

// Whatever stands under the lock file's name, the file it leads to keeps its
// bytes: a link is replaced by a lock file of its own, and a file that is not
// only a process id (another file's second name, foreign text) is locked as it
// is, never truncated. The lock is held all the same.
TEST_F(InstanceLockTest, ALockFileIsNeverAWayToWriteAnotherFile) {
  namespace fs = std::filesystem;
  const fs::path lock = dir_ / "TALHND.LCK";
  const fs::path victim = dir_ / "precious.txt";
  const std::string bytes = "years of notes\n";
  const struct {
    const char* what;
    void (*make)(const fs::path& lock, const fs::path& victim);
    bool replaced;  // the name now holds a lock file of its own
  } cases[] = {
      {"symbolic link", [](const fs::path& l, const fs::path& v) { fs::create_symlink(v, l); }, true},
      {"dangling symbolic link",
       [](const fs::path& l, const fs::path& v) { fs::create_symlink(v.string() + ".new", l); }, true},
      {"second name", [](const fs::path& l, const fs::path& v) { fs::create_hard_link(v, l); }, false},
      {"foreign text", [](const fs::path& l, const fs::path&) { std::ofstream(l) << "years of notes\n"; },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(lock);
    std::ofstream(victim, std::ios::binary) << bytes;
    c.make(lock, victim);
    ASSERT_EQ(instance_lock_take(lock.string()), 0);
    EXPECT_EQ(lock_seen_from_outside(lock.string()), ::getpid());  // held
    std::ifstream in(victim, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
    EXPECT_FALSE(fs::exists(victim.string() + ".new"));
    EXPECT_FALSE(fs::is_symlink(lock));
    if (c.replaced) {
      std::ifstream id(lock);
      long pid = 0;
      id >> pid;
      EXPECT_EQ(pid, static_cast<long>(::getpid()));
    }
    release_instance_locks();
  }
}

// A copy that runs on a collection, held in a child process: the real program
// from start-up into its main menu, waiting there for a key that never comes.
class RunningCopy {
 public:
  explicit RunningCopy(const std::filesystem::path& dir) {
    int ready[2], keys[2];
    if (::pipe(ready) != 0 || ::pipe(keys) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(keys[1]);
      run(dir, ready[1], keys[0]);
    }
    ::close(ready[1]);
    ::close(keys[0]);
    keys_ = keys[1];
    char ok = 0;
    if (::read(ready[0], &ok, 1) != 1) stop();
    ::close(ready[0]);
  }
  ~RunningCopy() { stop(); }
  pid_t pid() const { return pid_; }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (keys_ >= 0) ::close(keys_);
    pid_ = 0;
    keys_ = -1;
  }

 private:
  // Says it is ready at the first key it waits for, then waits for ever.
  class WaitingFrontEnd : public ScriptedFrontEnd {
   public:
    int ready = -1, keys = -1;
    int read_key() override {
      if (ready >= 0) {
        char r = 'r';
        if (::write(ready, &r, 1) != 1) ::_exit(1);
        ::close(ready);
        ready = -1;
      }
      char k;
      if (::read(keys, &k, 1) != 1) ::_exit(0);
      ::_exit(0);
    }
    bool key_waiting() override { return false; }
  };
  [[noreturn]] static void run(const std::filesystem::path& dir, int ready, int keys) {
    std::filesystem::current_path(dir);
    WaitingFrontEnd fe;
    fe.ready = ready;
    fe.keys = keys;
    set_front_end(&fe);
    wn_startup();
    select_edition(3);
    set_exit_hook([](int) { ::_exit(1); });
    std::string program = (dir / "TALHNDH.EXE").string();
    char* args[] = {program.data(), nullptr};
    start_up(1, args);
    install_screens();
    main_menu();
  }
  pid_t pid_ = 0;
  int keys_ = -1;
};

// Copy A runs on its collection. Copy B, started on a program directory of its
// own, switches its data drive to an entry that leads to A's collection: it is
// refused with A's process id, keeps its own data drive, and nothing of A's
// collection changes.
TEST_F(InstanceLockTest, ASecondCopyCannotSwitchOntoTheFirstsCollection) {
  namespace fs = std::filesystem;
  const fs::path other = dir_.string() + "_b";
  fs::remove_all(other);
  fs::create_directories(other / "dosdevices");
  std::string why;
  ASSERT_TRUE(make_sample(other.string(), 1, true, &why)) << why;
  std::ofstream(other / "TALHNDH.EXE") << "MZ";
  std::ofstream(other / "TALHND.EXE") << "MZ";
  fs::create_directory_symlink(dir_, other / "dosdevices" / "d:");

  RunningCopy a(dir_);
  ASSERT_GT(a.pid(), 0);
  const DirSnapshot before = snapshot(dir_);
  const DirSnapshot before_b = snapshot(other);

  // Configuration, Change Data Drive, D.
  const std::string to_d = "Up Up Enter Down Enter d Enter";
  auto [waiting, message] = scripted_run(other, to_d);
  EXPECT_EQ(waiting, 3);
  EXPECT_NE(message.find("The collection on drive D: is in use by process " + std::to_string(a.pid()) + "."),
            std::string::npos)
      << message;
  // After the message: the entry screen and its save, then the way out.
  auto [status, screen] = scripted_run(other, to_d + " Enter Down Enter g Esc Up Enter");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_EQ(differences(before, snapshot(dir_)), "");
  const DirSnapshot after_b = snapshot(other);
  EXPECT_NE(after_b.at("HKCARDS.DBF"), before_b.at("HKCARDS.DBF"));  // B's card went to B's own collection
  std::filesystem::current_path(other);
  EXPECT_EQ(read_record(user_config_name())["DATADIR"], "C");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  fs::remove_all(other);
}

}  // namespace
