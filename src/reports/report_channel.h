// The one output channel every report writes through.
//
// A report opens the channel with report_begin (destination from the
// settings, then the dated header line), formats each further line into
// report_channel.line_buffer and hands it to report_line, and finishes with
// report_end (form feed or line ends, then everything closed). The reports
// know nothing of the destination: a printer or serial port, a text file in
// the current directory, or the screen, paged.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

struct Window;

// Values of ReportChannel::handle that are not descriptors.
constexpr int kNoHandle = -2;      // nothing was opened
constexpr int kFailedHandle = -1;  // opening failed; every write fails

// Where the report goes, decided by report_begin from PRINTER.
enum class ReportDestination { Port, File, Screen };

struct ReportChannel {
  int handle = kNoHandle;
  // The next line: at most 80 characters of text, a line end and the terminator.
  char line_buffer[83] = {};
  // Esc, "Cancel Report" or Esc at a printer error: report_line writes nothing
  // while set, and the multi-report loops stop on it.
  bool abandoned = false;
  bool file_cancelled = false;     // "Cancel Report" at "File Already Exists"
  bool printer_abandoned = false;  // Esc at the printer error message
  // The report file was named once in this visit of the report menu; later
  // reports append to it without asking.
  bool file_chosen = false;
  int16_t screen_lines = 0;   // rows shown on the screen since the last pause
  bool pause_prompt = false;  // "PRESS" / "A KEY" at screen pauses
  Window* screen_window = nullptr;

  ReportDestination destination = ReportDestination::Port;
  // The report file's name ("REPORT.TXT"), kept for the run so that later
  // reports write to the same file.
  std::string path;
  // Screen output: the column the next character lands in, and whether the
  // last character filled a row (the cursor has already wrapped).
  int screen_col = 0;
  bool screen_wrapped = false;
};

extern ReportChannel report_channel;

// Opens the destination and writes the header line.
void report_begin();
// Writes line_buffer (with a line end unless `raw`) and clears it. Keys typed
// meanwhile are read and discarded; Esc among them abandons the report.
void report_line(bool raw);
// Writes the closing text, closes the destination and the windows.
void report_end();

// Formats into line_buffer (cut to what it holds), then report_line(false).
void report_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The end of a run of the report menu (all the reports of one choice): a
// printout spooled to CUPS is one job for the run, sent to the printer now.
// A job the server refuses or loses gives the printer error: any key sends
// it again, Esc cancels it.
void report_end_run();

// What the report menu does each time it is entered: a fresh run, whose first
// file report asks for the file name again.
void report_reset_run();

// The date and time the header line shows. Tests fix it; nullptr restores the
// system's local time.
using ReportClock = std::function<std::tm()>;
void set_report_clock(ReportClock clock);

// The 80-column header line of an edition: date, title, time. Empty for an
// edition number outside 1 to 4.
std::string edition_header(int edition_number, const std::tm& when);

// True when `name` (the file name without extension) holds only characters
// DOS accepts in a file name, so the report file lands in the current directory.
bool valid_report_file_name(const std::string& name);
