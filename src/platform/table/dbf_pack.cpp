// tbl_pack and tbl_remove_range: the kept records are copied into a new file
// beside the table, which replaces it only once it is complete and synced.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_replace_file.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

constexpr size_t kWriteBatchBytes = 256 * 1024;

using KeepRecord = std::function<bool(int32_t recno, const uint8_t* raw)>;

// Copies the header and the kept records into `f`; the number kept, or -1 after
// setting *why.
int32_t copy_kept(Table& t, BesideFile& f, const KeepRecord& keep, std::string* why) {
  std::vector<uint8_t> head(static_cast<size_t>(t.header_len));
  size_t got = 0;
  if (!file_pread(t.fd, head.data(), head.size(), 0, &got) || got != head.size()) {
    *why = "cannot read the header: " + dbf_errno_text();
    return -1;
  }
  std::vector<uint8_t> batch;
  batch.reserve(kWriteBatchBytes + static_cast<size_t>(t.rec_len) + 1);
  off_t at = t.header_len;
  int32_t kept = 0;
  auto flush = [&]() {
    if (batch.empty()) return true;
    if (!file_pwrite(f.fd, batch.data(), batch.size(), at)) return false;
    at += static_cast<off_t>(batch.size());
    batch.clear();
    return true;
  };
  dbf_drop_cache(t);
  for (int32_t r = 1; r <= t.count; ++r) {
    const uint8_t* raw = dbf_read_record(t, r);
    if (!raw) {
      *why = "record " + std::to_string(r) + " could not be read";
      return -1;
    }
    if (!keep(r, raw)) continue;
    batch.insert(batch.end(), raw, raw + t.rec_len);
    ++kept;
    if (batch.size() >= kWriteBatchBytes && !flush()) {
      *why = "cannot write the new file: " + dbf_errno_text();
      return -1;
    }
  }
  batch.push_back(kDbfEndMarker);
  dbf_stamp_date(head.data());
  dbf_put_u32(head.data() + 4, static_cast<uint32_t>(kept));
  if (!flush() || !file_pwrite(f.fd, head.data(), head.size(), 0)) {
    *why = "cannot write the new file: " + dbf_errno_text();
    return -1;
  }
  std::memcpy(t.header.data(), head.data(), t.header.size());
  return kept;
}

// Replaces the table's file by its kept records and rebuilds the open indexes.
int rewrite_table(Table& t, const KeepRecord& keep) {
  if (!dbf_make_writable(t)) {
    dbf_report(t, "the table could be opened only for reading; nothing was removed");
    return 1;
  }
  struct stat st {};
  mode_t mode = file_ops().fstat(t.fd, &st) == 0 ? (st.st_mode & 07777) : 0644;
  std::string why;
  BesideFile f;
  if (!beside_create(t.host, mode, &f, &why)) {
    dbf_report(t, "records were not removed: " + why);
    return 1;
  }
  std::vector<uint8_t> old_header = t.header;
  int32_t kept = copy_kept(t, f, keep, &why);
  bool renamed = false;
  if (kept < 0 || !beside_commit(f, &renamed, &why)) {
    if (!renamed) {
      beside_abandon(f);
      t.header = old_header;
      dbf_report(t, "records were not removed, the table is unchanged: " + why);
      return 1;
    }
  }
  // The new file is now the table: work on it from here on.
  file_close(t.fd);
  t.fd = f.fd;
  t.date_refreshed = true;  // the new header carries today's date
  t.count = kept;
  t.file_end = dbf_record_offset(t, kept + 1) + 1;
  dbf_drop_cache(t);
  t.cursor_synced = false;
  int result = 0;
  if (!why.empty()) {
    dbf_report(t, "records were removed, but the change may not survive a power failure: " + why);
    result = 1;
  }
  if (!dbf_index_rebuild_all(t)) result = 1;
  t.recno = 1;
  if (tbl_go(1) != kTblOk) t.recno = t.count + 1;
  return result;
}

}  // namespace

int tbl_pack() {
  Table* t = dbf_selected();
  if (!t) return 1;
  return rewrite_table(*t, [](int32_t, const uint8_t* raw) { return raw[0] != '*'; });
}

int tbl_remove_range(int32_t first, int32_t last) {
  Table* t = dbf_selected();
  if (!t) return 1;
  if (first < 1 || last < first) {
    dbf_report(*t, "cannot remove records " + std::to_string(first) + " to " + std::to_string(last));
    return 1;
  }
  if (last > t->count) last = t->count;
  if (first > last) return 0;
  return rewrite_table(*t, [first, last](int32_t r, const uint8_t*) { return r < first || r > last; });
}
