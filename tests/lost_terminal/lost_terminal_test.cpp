// When the terminal's input ends during full-screen entry, quick entry or the
// personal file editor, the program saves what Esc would have saved there,
// saves the settings and ends with status 1. Each case runs the whole program
// twice over copies of one sample collection: once leaving the screen with
// Esc, once losing the terminal at the same point; the data files must come
// out byte for byte alike, and changed from what they were.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// The data files of a program directory: every table and index, without the
// two configuration tables (saved only by the lost terminal's run) and the lock.
Files data_files(const fs::path& dir) {
  Files out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name == "TALHND.CFG" || name == "TALHNDH.CFG" || name == "TALHND.LCK")
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    out[name] = bytes.str();
  }
  return out;
}

std::vector<std::string> changed(const Files& before, const Files& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != bytes) names.push_back(name);
  }
  return names;
}

std::string list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += n + " ";
  return out;
}

// Runs the program over `dir` with `keys`; returns its exit status.
int run_program(const fs::path& dir, const std::string& keys, bool lose_terminal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string d = dir.string();
    if (lose_terminal)
      ::execl(TH_SCRIPTED, TH_SCRIPTED, d.c_str(), "--script", keys.c_str(), "--lose-terminal",
              static_cast<char*>(nullptr));
    else
      ::execl(TH_SCRIPTED, TH_SCRIPTED, d.c_str(), "--script", keys.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class LostTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("th_lost_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "sample");
    std::string why;
    ASSERT_TRUE(make_sample((root_ / "sample").string(), 1, true, &why)) << why;
    for (const char* program : {"TALHNDH.EXE", "TALHND.EXE"})
      std::ofstream(root_ / "sample" / program) << "MZ";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path copy_of_sample(const std::string& name) {
    const fs::path dir = root_ / name;
    fs::remove_all(dir);
    fs::copy(root_ / "sample", dir);
    return dir;
  }

  fs::path root_;
};

// The form-feed setting is kept in memory until the settings are saved: it
// shows whether the lost terminal's run saved them.
constexpr const char* kFormfeedOff = "Up Up Enter Down Down Enter Down Enter ";

TEST_F(LostTerminal, EachScreenSavesWhatEscWould) {
  const struct {
    const char* what;
    const char* keys;         // from the main menu to the point where the terminal goes
    const char* esc_keys;     // what leaves the screen from there with Esc
    const char* must_change;  // a file the visit changes
  } cases[] = {
      {"full-screen entry, lines left", "Down Enter g Down v Down m Down Down n Down", "Esc", "HKCARDS.DBF"},
      {"full-screen entry, a mark pending on the cursor line", "Down Enter g Down v", "Esc", "HKCARDS.DBF"},
      {"full-screen entry, in the quantity editor", "Down Enter Down * 2 Enter 1 Enter", "Esc Esc",
       "HKCARDS.DBF"},
      {"full-screen entry, in the totals window", "Down Enter Down Down e Down F3", "Esc Esc", "TALHNDH.TOT"},
      {"full-screen entry, in the help window", "Down Enter PgDn g F1", "Esc Esc", "HKCARDS.DBF"},
      {"quick entry, at the card number", "Down Down Enter 4 Enter g Enter", "Esc", "TALHNDH.TOT"},
      {"quick entry, at the condition", "Down Down Enter 4 Enter g Enter 7 Enter", "Esc Esc Esc",
       "TALHNDH.TOT"},
      {"quick entry, after the condition", "Down Down Enter 7 Enter m", "Esc Esc", "HKCARDS.DBF"},
      {"quick entry, in the quantity editor", "Down Down Enter 2 Enter * 3 Enter", "Esc Esc Esc",
       "HKCARDS.DBF"},
      {"personal file, lines marked", "Down Down Down Down Enter F5 Down Down F5", "Esc", "HPERSON.DBF"},
      {"personal file, in a half-filled form", "Down Down Down Down Enter F5 F3 1 9 9 3 Enter", "Esc Esc",
       "HPERSON.TOT"},
  };
  const Files original = data_files(root_ / "sample");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path by_esc = copy_of_sample("esc");
    const fs::path lost = copy_of_sample("lost");
    const std::string keys = std::string(kFormfeedOff) + c.keys;
    // The Esc run ends when its keys run out, back in the main menu.
    EXPECT_EQ(run_program(by_esc, keys + " " + c.esc_keys, false), 3);
    EXPECT_EQ(run_program(lost, keys, true), 1);

    const Files want = data_files(by_esc);
    const Files got = data_files(lost);
    EXPECT_EQ(list(changed(want, got)), "");
    EXPECT_NE(list(changed(original, got)).find(c.must_change), std::string::npos)
        << list(changed(original, got));
    // The settings were saved as on leaving the program.
    EXPECT_EQ(read_record((lost / "TALHND.CFG").string())["FF"], "N");
    EXPECT_EQ(read_record((by_esc / "TALHND.CFG").string())["FF"], "Y");
  }
}

// A checklist of several sets loads each set into the work-file settings in
// turn; the terminal lost at its first screen pause must still leave the
// settings naming the set the collector chose, not the one the walk reached.
TEST_F(LostTerminal, AWalkOverTheSetsSavesTheCollectorsOwnSet) {
  const fs::path lost = copy_of_sample("lost");
  const Record chosen = read_record((lost / "TALHNDH.CFG").string());
  // Print Reports, Detail Reports, a checklist of the sets holding cards (F4,
  // then F3 to run it), on the screen.
  EXPECT_EQ(run_program(lost, "Down Down Down Enter Enter Enter Down Enter F4 F3", true), 1);
  const Record saved = read_record((lost / "TALHNDH.CFG").string());
  for (const char* field : {"FILENAME", "VALFILE1", "BEG_NO1", "BEG_CARDS1", "NO_CARDS1", "NO_CARDS2"})
    EXPECT_EQ(saved.at(field), chosen.at(field)) << field;
}

}  // namespace
