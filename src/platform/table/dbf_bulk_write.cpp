#include "platform/table/dbf_bulk_write.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_header.h"
#include "platform/table/dbf_number.h"
#include "platform/table/dbf_table.h"

namespace {

// Records read, changed and written back together, at most this many bytes at a time.
constexpr int64_t kSpanBytes = 256 * 1024;

}  // namespace

int tbl_store_numbers(const int32_t* records, const double* values, int32_t n, int field) {
  Table* t = dbf_selected();
  if (!t) return 1;
  if (field < 0 || static_cast<size_t>(field) >= t->fields.size() ||
      t->fields[static_cast<size_t>(field)].type != 'N') {
    dbf_report(*t, "no numeric field " + std::to_string(field) + " to store numbers in");
    return 1;
  }
  if (!t->indexes.empty()) {
    dbf_report(*t, "numbers are stored in bulk only while no index is open");
    return 1;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (records[i] < 1 || records[i] > t->count || (i > 0 && records[i] <= records[i - 1])) {
      dbf_report(*t, "record " + std::to_string(records[i]) + " is out of order or outside the table");
      return 1;
    }
  }
  if (n == 0) return 0;
  if (!dbf_make_writable(*t) || !dbf_refresh_date(*t)) return 1;
  const FieldInfo& f = t->fields[static_cast<size_t>(field)];
  const int64_t len = t->rec_len;
  const int32_t span = static_cast<int32_t>(std::max<int64_t>(1, kSpanBytes / len));
  std::vector<uint8_t> block;
  dbf_drop_cache(*t);
  for (int32_t i = 0; i < n;) {
    // A run of records from records[i] on, within one span.
    const int32_t first = records[i];
    int32_t j = i;
    while (j < n && records[j] - first < span) ++j;
    const int32_t last = records[j - 1];
    block.resize(static_cast<size_t>(int64_t{last - first + 1} * len));
    size_t got = 0;
    const off_t at = dbf_record_offset(*t, first);
    if (!file_pread(t->fd, block.data(), block.size(), at, &got) || got != block.size()) {
      dbf_report(*t, "records " + std::to_string(first) + " to " + std::to_string(last) +
                         " cannot be read: " + dbf_errno_text());
      return 1;
    }
    for (int32_t k = i; k < j; ++k) {
      const std::string text = dbf_format_number(values[k], f.width, f.decimals);
      uint8_t* p = block.data() + static_cast<size_t>(int64_t{records[k] - first} * len + f.offset);
      std::memset(p, ' ', static_cast<size_t>(f.width));
      std::memcpy(p, text.data(), std::min(text.size(), static_cast<size_t>(f.width)));
    }
    if (!file_pwrite(t->fd, block.data(), block.size(), at)) {
      dbf_report(*t, "records " + std::to_string(first) + " to " + std::to_string(last) +
                         " were not written: " + dbf_errno_text());
      return 1;
    }
    i = j;
  }
  // The record buffer is read again from the file at the next positioning.
  t->cursor_synced = false;
  return 0;
}
