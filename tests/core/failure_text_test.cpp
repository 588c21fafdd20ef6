// What the error box says when a file cannot be reached: the drive by its own
// letter, and a file that may not be opened told apart from a missing diskette.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/main_screen.h"
#include "core/services.h"
#include "fault_plan.h"
#include "program_fixture.h"

namespace {

class FailureTextTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    wn_startup();
    set_colours(current_edition().edition_colour, current_edition().number);
  }
  // wait_for_file with `keys` answering its boxes; the text of the first box,
  // or "" when it returned without asking.
  std::string first_question(const std::string& name, const std::string& keys) {
    push_script(session_.fe(), keys);
    try {
      wait_for_file(name);
    } catch (const ScriptExhausted& e) {
      return "waiting: " + e.screen_text();
    }
    return "";
  }
  ScriptedSession session_;
};

TEST_F(FailureTextTest, EveryDriveIsNamedByItsOwnLetter) {
  const char cases[] = {'A', 'P', 'Q', 'Z'};
  for (char letter : cases) {
    SCOPED_TRACE(letter);
    // No entry in dosdevices/: a drive that is not ready.
    critical_error = CriticalErrorState{};
    EXPECT_EQ(probe_file(std::string(1, letter) + ":HKCARDS.DBF"), -1);
    ASSERT_NE(take_critical_error_text(), nullptr);
    EXPECT_EQ(message_buffer, std::string("Disk Error on Drive ") + letter + ": Drive not ready.");
  }
}

// The box that waits for a file, by the cause of the failure: a file that is
// there but may not be read says so; only a missing one asks for the diskette.
TEST_F(FailureTextTest, AccessDeniedIsNoMissingDiskette) {
  write_table("HKCARDS.DBF", quantity_file_fields(), {{"GOOD", "1"}});
  const struct {
    int err;
    const char* text;
  } cases[] = {
      {EACCES, "Access denied.  Check the permissions of the file HKCARDS.DBF."},
      {EPERM, "Access denied.  Check the permissions of the file HKCARDS.DBF."},
      {ENOENT, "Insert diskette containing the file HKCARDS.DBF."},
      {EIO, "Disk Error on Drive C: Read fault."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan(FaultKind::Open, 1, c.err);
    // One answer: the second attempt finds the file.
    EXPECT_EQ(first_question("HKCARDS.DBF", "Enter"), "");
    EXPECT_TRUE(plan.fired());
    EXPECT_EQ(session_->keys_left(), 0u);
  }
  // The text itself, seen while the box waits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan(FaultKind::Open, 1, c.err);
    const std::string screen = first_question("HKCARDS.DBF", "");
    EXPECT_NE(screen.find(c.text), std::string::npos) << screen;
  }
}

// Answers the error box with Enter after noting its text and clearing the
// cause, as a user who fixes the permissions and presses a key.
class FixingFrontEnd : public ScriptedFrontEnd {
 public:
  std::vector<std::string> boxes;
  void (*fix)() = nullptr;
  int read_key() override {
    std::string t = text(17, 8, 64);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    boxes.push_back(t);
    if (fix) fix();
    return kKeyEnter;
  }
};

bool g_denied = false;

int open_denying_writes(const char* path, int flags, mode_t mode) {
  if (g_denied && (flags & O_ACCMODE) != O_RDONLY && std::strstr(path, "HKCARDS.DBF")) {
    errno = EACCES;
    return -1;
  }
  return system_file_ops().open(path, flags, mode);
}

// A table that may be read but not written: the write is refused for want of
// permission and the box says so instead of asking for a diskette; once the
// permission is there, the retry writes the record. The refusal comes from the
// file layer's seam, and (where permissions bind, not as root) from the file's mode.
TEST_F(FailureTextTest, ATableThatMayNotBeWrittenSaysAccessDenied) {
  const struct {
    const char* how;
    void (*deny)();
    void (*fix)();
  } cases[] = {
      {"seam",
       [] {
         g_denied = true;
         FileOps ops = system_file_ops();
         ops.open = open_denying_writes;
         set_file_ops(ops);
       },
       [] { g_denied = false; }},
      {"mode", [] { ::chmod("HKCARDS.DBF", 0444); }, [] { ::chmod("HKCARDS.DBF", 0644); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (std::string(c.how) == "mode" && ::geteuid() == 0) {
      std::printf(
          "skipped the file-mode case: running as root, where a file's mode does not refuse writing\n");
      continue;
    }
    write_table("HKCARDS.DBF", quantity_file_fields(), {{"GOOD", "1"}});
    FixingFrontEnd fe;
    fe.fix = c.fix;
    FrontEnd* previous = front_end();
    set_front_end(&fe);
    c.deny();
    ASSERT_GE(tbl_open("HKCARDS.DBF"), 0);  // for reading only, for now
    tbl_go(1);
    EXPECT_EQ(fld_replace(fld_ref("GOOD"), 7.0), 0);
    write_with_retry(1);
    tbl_close_all();
    reset_file_ops();
    set_front_end(previous);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0], "Access denied.  Check the permissions of the file HKCARDS.DBF.");
    EXPECT_EQ(read_record("HKCARDS.DBF")["GOOD"], "7");
  }
}

}  // namespace
