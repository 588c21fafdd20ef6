// What one frame costs through the terminal front end: the program's screen
// presented through ncurses to a pseudo-terminal whose output is drained and
// counted. Two cases: 20 changed lines (an entry-screen page turn) and all 25.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "platform/terminal/terminal_front_end.h"
#include "platform/textwin/textwin.h"

namespace {

// Measures what one presented frame costs in time and terminal output. main opens an 80x25
// pseudo-terminal, points stdin and stdout at its slave side and starts the front end, while a
// detached thread reads the master side and adds every byte to g_bytes. measure rewrites a number
// of lines in a window and presents them, frame after frame, then returns the mean time and the
// bytes drained meanwhile. The report goes to a copy of the original stdout.
std::atomic<long long> g_bytes{0};

void drain(int master) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    // read gives 0 or -1 once the pseudo-terminal closes or fails, and the thread stops counting
    // then.
    if (n <= 0) return;
    g_bytes += n;
  }
}

struct Result {
  double us_per_frame;
  double bytes_per_frame;
};

Result measure(Window* page, int lines, int frames) {
  const long long bytes_before = g_bytes;
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    char text[96];
    for (int r = 0; r < lines; ++r) {
      // Frame number, mark and amount change with f, so every line differs from the one presented
      // before and must be sent again.
      std::snprintf(text, sizeof text, "%4d  Card %-28d %c %10.2f  page %6d", f * 20 + r, r,
                    "_GVENM"[(f + r) % 6], (f * 7 + r) * 0.25, f);
      wn_puts(page, r, 0, text);
    }
    vid_present();
  }
  const auto end = std::chrono::steady_clock::now();
  // The pause lies outside the timed span, and the byte count is taken after it, so output still
  // in flight is counted for this case rather than the next.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the drain catch up
  const double us = std::chrono::duration<double, std::micro>(end - start).count();
  return {us / frames, double(g_bytes - bytes_before) / frames};
}

}  // namespace

int main() {
  // Taken before dup2 replaces stdout, so the report reaches the real output rather than the
  // pseudo-terminal.
  const int out = dup(STDOUT_FILENO);
  int master = -1, slave = -1;
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  std::thread reader(drain, master);
  reader.detach();
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);

  terminal_start();
  wn_startup();
  for (int r = 0; r < 24; ++r) {
    vid_setcursor(0, r, 0);
    vid_putcells(0, 176, 1, 80);
  }
  Window* twenty = wn_create(0, 1, 0, 78, 20, 23, 29);
  const Result r20 = measure(twenty, 20, 2000);
  wn_close(twenty);
  Window* all = wn_create(kPageNoBorder, 0, 0, 80, 25, 23, 29);
  const Result r25 = measure(all, 25, 2000);
  wn_shutdown();

  FILE* report = fdopen(out, "w");
  std::fprintf(report, "%-34s %12s %14s\n", "case", "us/frame", "bytes/frame");
  std::fprintf(report, "%-34s %12.1f %14.0f\n", "20 changed lines (entry page)", r20.us_per_frame,
               r20.bytes_per_frame);
  std::fprintf(report, "%-34s %12.1f %14.0f\n", "25 changed lines (full screen)", r25.us_per_frame,
               r25.bytes_per_frame);
  std::fprintf(report, "GATHER\tone frame to the terminal, 20 lines\t-\t%.3f\t-\t%ld\t-\n",
               r20.us_per_frame / 1000, bench::peak_rss_kb());
  std::fprintf(report, "GATHER\tone frame to the terminal, 25 lines\t-\t%.3f\t-\t%ld\t-\n",
               r25.us_per_frame / 1000, bench::peak_rss_kb());
  std::fclose(report);
  return 0;
}
