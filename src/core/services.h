// Services every screen uses: waiting for files, retrying writes, the error
// box, fatal messages and the texts of DOS failures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages.h"
#include "platform/dos/critical_error.h"
#include "platform/table/dbf_bulk_write.h"

struct Window;

// Any screen composes one message here before it shows it.
extern std::string message_buffer;
// Scratch space for a file name built from the program name and an extension.
extern std::string name_buffer;

// Shows fatal message n and waits for a key; the caller then ends the
// run. When even that window cannot be opened the bell rings, the message goes
// to the console and the run ends with status 0 here.
void fatal_exit(FatalMessage n);
// fatal_exit, then the end of the run with `status`.
[[noreturn]] void fatal_end(FatalMessage n, int status);
// fatal_end for a failure the table library has given its reason for (an
// index refused as damaged, say): the message and, in the error box below it,
// the reason, both answered by one key.
[[noreturn]] void fatal_end_with_reason(FatalMessage n, int status);

// Returns once the named file can be opened for reading, asking for it
// ("Insert diskette ..." or the DOS failure) after every failed attempt.
// A file on the data drive (a name with a drive letter) may never come: a
// mistyped drive letter, a drive taken away. While a screen runs from the main
// menu and holds nothing unsaved, Esc at the question therefore offers a way
// out (the status line says so): back to the main menu, or back to the main
// menu with drive C as the data drive. Choosing one throws LeaveScreen, which
// the main menu catches.
int wait_for_file(const std::string& name);

// Thrown by wait_for_file when the user leaves the screen that waits.
// `data_drive` is the letter to switch the data drive to, or 0 to keep it.
struct LeaveScreen {
  char data_drive = 0;
};

// Held by the main menu while it runs a screen: only then can a screen be left.
class LeavableScreen {
 public:
  LeavableScreen();
  ~LeavableScreen();
  LeavableScreen(const LeavableScreen&) = delete;
  LeavableScreen& operator=(const LeavableScreen&) = delete;
};

// Held while the screen keeps changes only in memory (the counts being saved):
// leaving would lose them, so wait_for_file offers no way out meanwhile.
class UnsavedWork {
 public:
  UnsavedWork();
  ~UnsavedWork();
  UnsavedWork(const UnsavedWork&) = delete;
  UnsavedWork& operator=(const UnsavedWork&) = delete;
};
// Opens a table that must exist: waits for its file (wait_for_file), then
// opens it with open_or_end. Returns its reference.
int open_required(const std::string& name);
// The records of a table that must exist, opened (open_required) only for its
// length and closed again; the table selected before stays selected.
int32_t table_records(const std::string& name);
// Opens a table: one the library refuses, or one without a field the program
// uses in it (fields_needed: "HPERSON.DBF: the field TOT_VALUE is missing."),
// ends the run with status 1 before anything is read or written. Returns its
// reference, selected.
int open_or_end(const std::string& name);
// 0 when the file can be opened for reading, -1 when not; asks nothing.
int probe_file(const std::string& name);
// Writes the selected table's record buffer as record r until it succeeds,
// showing why after every failure.
// A record number outside the table is refused with a message: it never
// appends.
void write_with_retry(int32_t r);
// Appends the selected table's record buffer until it succeeds.
void append_with_retry();
// Puts a number or a text into field `field` of the selected table's record
// buffer. A number too wide for its field would be stored as asterisks and
// read back as 0, and a field that is not there takes nothing: either is shown
// with the table's and the field's names, the field keeps what it held, and
// false comes back, so that the caller writes nothing it did not mean to.
[[nodiscard]] bool put_field(int field, double value);
[[nodiscard]] bool put_field(int field, std::string_view text);
// Runs `store` (tbl_store_rows or tbl_store_fields_at on the selected
// table, which may be repeated after a failure: what it wrote already it
// finds right and leaves) until it returns 0, showing why after every
// failure as write_with_retry does. Then shows each number it left out
// ("HKCARDS.DBF: 12.00 does not fit the field GOOD; nothing was written.")
// and returns them, so that the caller counts their records as not written.
std::vector<UnfitNumber> store_with_retry(const std::function<int(std::vector<UnfitNumber>* unfit)>& store,
                                          const int* fields);
// Shows why a call on the file `name` failed (the pending critical error or
// DOS error, else the request for its diskette) and waits for a key.
void show_file_failure(const std::string& name);
// Creates an index of the selected table (idx_create); a failure of the
// disk is shown and the index built again until it succeeds. Any other
// failure returns the negative reference.
int create_index_with_retry(const std::string& name, const std::string& key);
// Packs the selected table until it succeeds, showing why after every failure
// (a failed pack leaves the table as it was).
void pack_with_retry();
// Removes the file `name` (DOS name) until it is gone, showing why after every
// failure: a file that should have gone and stays (an old table after a value
// update) would be taken up again on the next run.
void remove_with_retry(const std::string& name);

// Takes the pending critical error (or the DOS error of the failing call):
// its text goes to message_buffer and the error state is cleared, so that the
// next failure is told afresh. nullptr when none is pending.
const char* take_critical_error_text();

// The error box: row 15, column 5, 68 wide, in the error colour. Shows `text`
// from row 1, column 2, wrapped at blanks into lines of 64 characters (a box
// 3 rows high for one line, one row more for each further line, at most 5
// lines), and waits for a key.
// Returns the key that closed it.
int show_error_box(const std::string& text);
// Every text shown in the error box is passed here first (the scripted
// program logs them, so that a test sees every message of a run).
void set_error_box_observer(void (*observer)(const std::string& text));

// The table library's reporter: keeps its messages. A refusal that ends the
// run shows them (refuse_and_end); a failed write is shown by write_with_retry.
void report_table_error(const std::string& message);
const std::string& table_messages();

// Ends the run with `status`: gives the terminal back, then repeats the table
// library's messages on standard error, where they stay readable.
[[noreturn]] void end_run(int status);
// A table the library refused to open: its message in the error box, then the
// end of the run with status 1.
[[noreturn]] void refuse_and_end();
