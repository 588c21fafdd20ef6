// Any bytes as a table file: opening, walking both ways over every field,
// reading fields in bulk and writing one record must never step outside a
// buffer.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace {

std::string scratch_file() {
  static std::string path = [] {
    char tmpl[] = "/tmp/fuzz_table_XXXXXX";
    char* dir = mkdtemp(tmpl);
    return std::string(dir ? dir : "/tmp") + "/FUZZ.DBF";
  }();
  return path;
}

void walk_fields() {
  for (int f = 0; f < fld_count(); ++f) {
    (void)fld_str(f);
    (void)fld_double(f);
  }
  (void)tbl_is_deleted();
}

// The bulk readers over (up to 32 of) the fields, as the update of all
// totals uses them: from held record to held record, then numbers at once.
void read_in_bulk() {
  int fields[32];
  const int n = std::min(fld_count(), 32);
  if (n <= 0) return;
  for (int f = 0; f < n; ++f) fields[f] = f;
  int guard = 0;
  for (int32_t r = tbl_next_held(1, fields, n); r >= 1 && r <= tbl_reccount() && guard < 100000; ++guard)
    r = tbl_next_held(r + 1, fields, n);
  const int32_t count = std::min<int32_t>(tbl_reccount(), 1000);
  std::vector<double> out(static_cast<size_t>(count) * static_cast<size_t>(n) + 1);
  (void)tbl_read_numbers(1, count, fields, n, out.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (tbl_set_reporter([](const std::string&) {}), true);
  (void)quiet;
  const std::string path = scratch_file();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);

  if (tbl_open(path) < 0) return 0;
  int guard = 0;
  for (int rc = tbl_top(); rc == kTblOk && guard < 100000; rc = tbl_skip(1), ++guard) walk_fields();
  for (int rc = tbl_bottom(); rc == kTblOk && guard < 200000; rc = tbl_skip(-1), ++guard) walk_fields();
  read_in_bulk();
  tbl_go(tbl_reccount() > 0 ? 1 : 0);
  // Any result is fine from here on: the writes are made for the crashes and
  // sanitizer reports they might cause, and a damaged table may refuse them.
  if (fld_count() > 0) {
    (void)fld_replace(0, "fuzz");
    (void)fld_replace(fld_count() - 1, 12.5);
  }
  (void)tbl_write(tbl_recno());
  tbl_go(0);
  (void)tbl_write(0);
  if (tbl_reccount() > 1) (void)tbl_remove_range(1, 1);
  tbl_close_all();
  return 0;
}
