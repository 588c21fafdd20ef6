// The table registry, opening and closing, positioning, record writes and field access.
#include "platform/table/table.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>

#include "platform/dos/critical_error.h"
#include "platform/dos/file_io.h"
#include "platform/table/dbf_number.h"
#include "platform/table/dbf_replace_file.h"
#include "platform/table/dbf_table.h"

namespace {

std::vector<std::unique_ptr<Table>> g_tables;  // index = table reference
int g_selected = -1;
uint64_t g_next_seq = 1;

TableReporter& reporter() {
  static TableReporter r = [](const std::string& message) { std::cerr << message << '\n'; };
  return r;
}

// Scans read this much of the file at a time.
constexpr size_t kReadAheadBytes = 64 * 1024;

int32_t clamp_count(off_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

bool writable(Table& t) {
  if (dbf_make_writable(t)) return true;
  dbf_report(t, "the table could be opened only for reading; nothing was written");
  return false;
}

// Positions on record r (1..count), read where the read-ahead block holds
// it. A record of the block, every step of a scan but one a block, is taken
// from it straight away.
bool load(Table& t, int32_t r) {
  const int32_t in_block = r - t.block_first;
  const uint8_t* raw = in_block >= 0 && in_block < t.block_n && r >= 1 && r <= t.count
                           ? t.block.data() + static_cast<size_t>(in_block) * static_cast<size_t>(t.rec_len)
                           : dbf_read_record(t, r);
  if (!raw) return false;
  t.viewed = raw;
  t.recno = r;
  return true;
}

// The blank record past the end: what a following tbl_write(0) appends.
int to_phantom(Table& t, int result) {
  dbf_blank_buffer(t);
  t.recno = t.count + 1;
  return result;
}

// How many records the file holds: whole record slots only. A header count
// above that is a write that never finished; a count below it is an append
// whose header update was lost, and the slots after it are records as long as
// they start with a deletion flag (the 0x1A or foreign bytes end them).
int32_t decide_count(Table& t, uint32_t header_count, off_t file_size) {
  off_t n_file = (file_size - t.header_len) / t.rec_len;
  if (static_cast<off_t>(header_count) >= n_file) return clamp_count(n_file);
  int32_t n = static_cast<int32_t>(header_count);
  t.count = clamp_count(n_file);
  while (n < t.count) {
    const uint8_t* raw = dbf_read_record(t, n + 1);
    if (!raw || (raw[0] != ' ' && raw[0] != '*')) break;
    ++n;
  }
  dbf_drop_cache(t);
  return n;
}

int select_latest() {
  int best = -1;
  for (size_t i = 0; i < g_tables.size(); ++i)
    if (g_tables[i] && (best < 0 || g_tables[i]->open_seq > g_tables[static_cast<size_t>(best)]->open_seq))
      best = static_cast<int>(i);
  return best;
}

std::string host_of(const std::string& dos_name) { return dos_find_case(dos_resolve(dos_name).host); }

// Opens read-write, or read-only when the file may not be written. The failed
// first attempt is forgotten when the second succeeds: nothing went wrong.
int open_fd(const std::string& name, bool* read_only) {
  CriticalErrorState saved = critical_error;
  int16_t saved_retry = retry_flag;
  *read_only = false;
  int fd = file_open(name, O_RDWR);
  if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
  int err = errno;
  fd = file_open(name, O_RDONLY);
  if (fd < 0) {
    errno = err;
    return fd;
  }
  critical_error = saved;
  retry_flag = saved_retry;
  *read_only = true;
  return fd;
}

// Reads and checks the header; the reason when the file is not a usable table.
std::string read_layout(Table& t, uint32_t* header_count) {
  off_t size = 0;
  if (!file_size(t.fd, &size)) return "cannot read its size: " + dbf_errno_text();
  uint8_t first[kDbfHeaderSize] = {};
  size_t got = 0;
  if (!file_pread(t.fd, first, sizeof first, 0, &got)) return "cannot read it: " + dbf_errno_text();
  size_t want = std::min<size_t>(dbf_header_bytes_wanted(first), static_cast<size_t>(size));
  if (got < sizeof first) return "the file is too short to be a table (" + std::to_string(size) + " bytes)";
  std::vector<uint8_t> head(std::max<size_t>(want, got));
  std::memcpy(head.data(), first, got);
  if (want > got && !file_pread(t.fd, head.data(), want, 0, &got))
    return "cannot read it: " + dbf_errno_text();
  DbfLayout lay;
  std::string why = dbf_parse_layout(head.data(), got, size, &lay);
  if (!why.empty()) return why;
  t.header.assign(head.begin(), head.begin() + kDbfHeaderSize);
  t.header_len = lay.header_len;
  t.rec_len = lay.rec_len;
  t.fields = std::move(lay.fields);
  t.file_end = size;
  *header_count = lay.header_count;
  return std::string();
}

}  // namespace

// ---- shared helpers -------------------------------------------------------

// A table opened for reading only because writing was refused at that moment
// (a write-protected diskette, a denied open) is opened for writing again when
// a write comes: the user may have cleared the cause when asked, and a retry
// must then succeed instead of failing for the rest of the run.
bool dbf_make_writable(Table& t) {
  if (!t.read_only) return true;
  int fd = file_open(t.dos_name, O_RDWR);
  if (fd < 0) return false;
  file_close(t.fd);
  t.fd = fd;
  t.read_only = false;
  return true;
}

Table* dbf_selected() {
  if (g_selected < 0 || static_cast<size_t>(g_selected) >= g_tables.size()) return nullptr;
  return g_tables[static_cast<size_t>(g_selected)].get();
}

void dbf_report_text(const std::string& message) {
  if (reporter()) reporter()(message);
}

void dbf_report_name(const std::string& dos_name, const std::string& what) {
  dbf_report_text(dos_name + ": " + what);
}

void dbf_report(const Table& t, const std::string& what) { dbf_report_name(t.dos_name, what); }

std::string dbf_errno_text() { return std::strerror(errno); }

off_t dbf_record_offset(const Table& t, int32_t recno) {
  return static_cast<off_t>(t.header_len) + static_cast<off_t>(recno - 1) * t.rec_len;
}

void dbf_blank_buffer(Table& t) {
  t.viewed = nullptr;
  std::fill(t.rec.begin(), t.rec.end(), static_cast<uint8_t>(' '));
}

void dbf_drop_cache(Table& t) {
  t.block_n = 0;
  t.last_read = 0;
}

const uint8_t* dbf_read_record(Table& t, int32_t recno) {
  if (recno < 1 || recno > t.count) return nullptr;
  size_t len = static_cast<size_t>(t.rec_len);
  if (t.block_n > 0 && recno >= t.block_first && recno < t.block_first + t.block_n)
    return t.block.data() + static_cast<size_t>(recno - t.block_first) * len;
  // Scans read ahead in their direction; a jump reads just the one record.
  // A scan is a read next to the last one, or a step just past the block.
  int32_t per_block = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / len));
  int32_t first = recno, n = 1;
  const bool past_end = t.block_n > 0 && recno == t.block_first + t.block_n;
  const bool before_start = t.block_n > 0 && recno == t.block_first - 1;
  if (recno == t.last_read + 1 || past_end) {
    n = std::min(per_block, t.count - recno + 1);
  } else if (recno == t.last_read - 1 || before_start) {
    first = std::max(1, recno - per_block + 1);
    n = recno - first + 1;
  }
  dbf_own_record(t);
  dbf_size_block(t.block, static_cast<size_t>(n) * len);
  size_t got = 0;
  t.block_n = 0;
  bool ok = file_pread(t.fd, t.block.data(), t.block.size(), dbf_record_offset(t, first), &got);
  int32_t whole = static_cast<int32_t>(got / len);
  if (!ok || recno >= first + whole) {
    dbf_report(t, "record " + std::to_string(recno) + " cannot be read" +
                      (ok ? std::string(": the file is shorter than its records") : ": " + dbf_errno_text()));
    return nullptr;
  }
  t.block_first = first;
  t.block_n = whole;
  t.last_read = recno;
  return t.block.data() + static_cast<size_t>(recno - first) * len;
}

// ---- registry -------------------------------------------------------------

void tbl_set_reporter(TableReporter r) { reporter() = std::move(r); }

int tbl_open(const std::string& name) {
  auto t = std::make_unique<Table>();
  t->dos_name = name;
  t->host = host_of(name);
  t->fd = open_fd(name, &t->read_only);
  if (t->fd < 0) {
    dbf_report_name(name, "cannot open the table: " + dbf_errno_text());
    return -1;
  }
  uint32_t header_count = 0;
  std::string why = read_layout(*t, &header_count);
  if (!why.empty()) {
    file_close(t->fd);
    dbf_report_name(name, "not a usable table: " + why);
    return -2;
  }
  t->rec.assign(static_cast<size_t>(t->rec_len), ' ');
  t->count = decide_count(*t, header_count, t->file_end);
  if (static_cast<uint32_t>(t->count) != header_count)
    dbf_report(*t, "the header counts " + std::to_string(header_count) + " records, the file holds " +
                       std::to_string(t->count) + " whole ones; " + std::to_string(t->count) + " are read");
  t->open_seq = g_next_seq++;
  // The first record is read alone: a table opened for a few records, or to
  // be read in bulk, reads no block ahead for it (a scan reads ahead from its
  // next step).
  t->last_read = -1;
  if (t->count > 0 && !load(*t, 1)) to_phantom(*t, 0);
  if (t->count == 0) to_phantom(*t, 0);
  size_t slot = 0;
  while (slot < g_tables.size() && g_tables[slot]) ++slot;
  if (slot == g_tables.size()) g_tables.emplace_back();
  g_tables[slot] = std::move(t);
  g_selected = static_cast<int>(slot);
  return g_selected;
}

int tbl_select(int ref) {
  int previous = g_selected;
  if (ref == -1 ||
      (ref >= 0 && static_cast<size_t>(ref) < g_tables.size() && g_tables[static_cast<size_t>(ref)]))
    g_selected = ref;
  return previous;
}

int tbl_selected() { return g_selected; }

void tbl_close() {
  Table* t = dbf_selected();
  if (!t) return;
  dbf_index_close_all(*t);
  file_close(t->fd);
  g_tables[static_cast<size_t>(g_selected)].reset();
  g_selected = select_latest();
}

void tbl_close_all() {
  while (dbf_selected() || select_latest() >= 0) {
    if (!dbf_selected()) g_selected = select_latest();
    tbl_close();
  }
  g_tables.clear();
  g_selected = -1;
}

std::string tbl_name() {
  Table* t = dbf_selected();
  return t ? t->dos_name : std::string();
}

int tbl_create(const std::string& name, const std::vector<FieldSpec>& fields) {
  std::string why;
  std::vector<uint8_t> bytes = dbf_build_header(fields, &why);
  if (bytes.empty()) {
    dbf_report_name(name, "cannot create the table: " + why);
    return -1;
  }
  bytes.push_back(kDbfEndMarker);
  if (!dos_resolve(name).ready) {
    file_open(name, O_RDONLY);  // records the drive-not-ready error as DOS would
    dbf_report_name(name, "cannot create the table: the drive is not ready");
    return -1;
  }
  BesideFile f;
  bool renamed = false;
  if (!beside_create(host_of(name), 0644, &f, &why)) {
    dbf_report_name(name, "cannot create the table: " + why);
    return -1;
  }
  if (!file_pwrite(f.fd, bytes.data(), bytes.size(), 0)) {
    why = "cannot write it: " + dbf_errno_text();
    beside_abandon(f);
    dbf_report_name(name, "cannot create the table: " + why);
    return -1;
  }
  bool ok = beside_commit(f, &renamed, &why);
  if (!ok && !renamed) {
    beside_abandon(f);
  } else {
    file_close(f.fd);
  }
  if (!ok) {
    dbf_report_name(name, "cannot create the table: " + why);
    return -1;
  }
  return 0;
}

bool tbl_remove_leftover(const std::string& name) {
  const DosPath where = dos_resolve(name);
  if (!where.ready) return false;
  // The new file lies beside the table's target, named as the rewrite names it.
  const std::string temp = dos_find_case(beside_temp_path(dos_find_case(where.host)));
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A removal that fails (a write-protected medium) is no error of the run:
  // the leftover harms nothing and the next rewrite replaces it.
  const CriticalErrorState saved = critical_error;
  const bool removed = file_remove(temp);
  critical_error = saved;
  return removed;
}

// ---- positioning ----------------------------------------------------------

int tbl_go(int32_t recno) {
  Table* t = dbf_selected();
  if (!t) return kTblEof;
  t->cursor_synced = false;
  if (recno < 1 || recno > t->count || !load(*t, recno)) return to_phantom(*t, kTblBof);
  return kTblOk;
}

namespace {

// Lands on the record an index entry names; an entry beyond the table (a stale
// index) ends the walk.
bool load_from_index(Table& t, int32_t r) {
  if (r < 1 || r > t.count) {
    if (r != 0) dbf_report(t, "the index names record " + std::to_string(r) + ", beyond the table");
    return false;
  }
  return load(t, r);
}

int skip_in_index(Table& t, NdxFile& ndx, int32_t count) {
  int64_t steps = count > 0 ? int64_t{count} : -int64_t{count};
  int32_t r = 0;
  bool phantom = t.recno > t.count;
  if (!t.cursor_synced) {
    if (phantom) {
      if (count > 0) return to_phantom(t, kTblEof);
      r = ndx.last();
      --steps;
      if (r == 0) return to_phantom(t, kTblEof);
    } else {
      // The index holds the key of the record as it is on disk, not as edited in the buffer.
      const uint8_t* raw = dbf_read_record(t, t.recno);
      if (!raw) return to_phantom(t, kTblEof);
      std::vector<uint8_t> disk(raw, raw + t.rec_len);
      bool found = ndx.seek_entry(disk.data(), t.recno);
      // Not found: the cursor stands on the entry after, so a forward walk starts one back.
      if (!found && count > 0) ndx.prev();
    }
    t.cursor_synced = true;
  } else if (phantom && count > 0) {
    return to_phantom(t, kTblEof);
  }
  r = steps == 0 ? r : 0;
  for (int64_t i = 0; i < steps; ++i) {
    r = count > 0 ? ndx.next() : ndx.prev();
    if (r == 0) break;
  }
  if (r == 0 && count > 0) return to_phantom(t, kTblEof);
  if (r == 0) {
    int32_t first = ndx.first();
    if (first == 0 || !load_from_index(t, first)) return to_phantom(t, kTblEof);
    return kTblBof;
  }
  if (!load_from_index(t, r)) return to_phantom(t, kTblEof);
  return kTblOk;
}

int skip_in_records(Table& t, int32_t count) {
  int64_t target = static_cast<int64_t>(t.recno) + count;
  if (target > t.count) return to_phantom(t, kTblEof);
  if (target < 1) {
    if (t.count == 0 || !load(t, 1)) return to_phantom(t, kTblEof);
    return kTblBof;
  }
  if (!load(t, static_cast<int32_t>(target))) return to_phantom(t, kTblEof);
  return kTblOk;
}

}  // namespace

int tbl_top() {
  Table* t = dbf_selected();
  if (!t) return kTblEof;
  if (NdxFile* ndx = dbf_order(*t)) {
    t->cursor_synced = true;
    if (!load_from_index(*t, ndx->first())) return to_phantom(*t, kTblEof);
    return kTblOk;
  }
  if (t->count == 0 || !load(*t, 1)) return to_phantom(*t, kTblEof);
  return kTblOk;
}

int tbl_bottom() {
  Table* t = dbf_selected();
  if (!t) return kTblEof;
  if (NdxFile* ndx = dbf_order(*t)) {
    t->cursor_synced = true;
    if (!load_from_index(*t, ndx->last())) return to_phantom(*t, kTblEof);
    return kTblOk;
  }
  if (t->count == 0 || !load(*t, t->count)) return to_phantom(*t, kTblEof);
  return kTblOk;
}

int tbl_skip(int32_t count) {
  Table* t = dbf_selected();
  if (!t) return kTblEof;
  if (count == 0) {
    if (t->recno > t->count) return to_phantom(*t, kTblEof);
    return load(*t, t->recno) ? kTblOk : to_phantom(*t, kTblEof);
  }
  if (t->indexes.empty()) return skip_in_records(*t, count);
  return skip_in_index(*t, *dbf_order(*t), count);
}

int32_t tbl_recno() {
  Table* t = dbf_selected();
  return t ? t->recno : 0;
}

int32_t tbl_reccount() {
  Table* t = dbf_selected();
  return t ? t->count : 0;
}

// ---- writing --------------------------------------------------------------

// dBASE dates a table's header with the day it was last written, and other
// xBase tools show or use that date: the first record write after opening
// brings it up to date (writing it only when it is not today's already);
// later writes of the same opening leave the header alone.
bool dbf_refresh_date(Table& t) {
  if (t.date_refreshed) return true;
  std::vector<uint8_t> head(t.header);
  dbf_stamp_date(head.data());
  if (!std::equal(head.begin() + 1, head.begin() + 4, t.header.begin() + 1) &&
      !file_pwrite(t.fd, head.data() + 1, 3, 1)) {
    dbf_report(t, "the header's date was not updated: " + dbf_errno_text());
    return false;
  }
  t.header = head;
  t.date_refreshed = true;
  return true;
}

namespace {

int rewrite(Table& t, int32_t recno) {
  dbf_own_record(t);
  if (!dbf_refresh_date(t)) return 1;
  std::vector<uint8_t> old;
  if (!t.indexes.empty()) {
    const uint8_t* raw = dbf_read_record(t, recno);
    if (!raw) return 1;
    old.assign(raw, raw + t.rec_len);
  }
  if (!file_pwrite(t.fd, t.rec.data(), t.rec.size(), dbf_record_offset(t, recno))) {
    dbf_drop_cache(t);  // what the file holds now is not known
    dbf_report(t, "record " + std::to_string(recno) + " was not written: " + dbf_errno_text());
    return 1;
  }
  // The read-ahead block keeps the record as written, so that a walk that
  // rewrites records as it goes reads on without reading them again.
  if (t.block_n > 0 && recno >= t.block_first && recno < t.block_first + t.block_n)
    std::copy(t.rec.begin(), t.rec.end(),
              t.block.begin() + static_cast<std::ptrdiff_t>(recno - t.block_first) * t.rec_len);
  t.recno = recno;
  t.cursor_synced = false;
  if (!old.empty() && !dbf_index_replace(t, old.data(), t.rec.data(), recno)) return 1;
  return 0;
}

// The record and a fresh end marker go first, then the header count: a crash
// in between leaves a record the next open still finds.
int append(Table& t) {
  if (t.count == INT32_MAX) {
    dbf_report(t, "the table is full");
    return 1;
  }
  const int32_t recno = t.count + 1;
  std::vector<uint8_t> out(t.rec.size());
  std::memcpy(out.data(), dbf_record(t), out.size());
  out.push_back(kDbfEndMarker);
  off_t at = dbf_record_offset(t, recno);
  dbf_drop_cache(t);
  if (!file_pwrite(t.fd, out.data(), out.size(), at)) {
    dbf_report(t, "the new record was not written: " + dbf_errno_text());
    return 1;
  }
  off_t end = at + static_cast<off_t>(out.size());
  if (t.file_end > end && !file_truncate(t.fd, end)) {
    dbf_report(t, "the file could not be cut after the new record: " + dbf_errno_text());
    return 1;
  }
  t.file_end = end;
  // The count goes with the date in one write; the date is refreshed once per opening.
  std::vector<uint8_t> head(t.header);
  if (!t.date_refreshed) dbf_stamp_date(head.data());
  dbf_put_u32(head.data() + 4, static_cast<uint32_t>(recno));
  if (!file_pwrite(t.fd, head.data() + 1, 7, 1)) {
    dbf_report(t, "the record count was not updated: " + dbf_errno_text());
    return 1;
  }
  t.header = head;
  t.date_refreshed = true;
  t.count = recno;
  t.recno = recno;
  t.cursor_synced = false;
  if (!dbf_index_append(t, dbf_record(t), recno)) return 1;
  return 0;
}

int set_flag(int32_t recno, uint8_t flag) {
  Table* t = dbf_selected();
  if (!t) return 1;
  if (recno < 1 || recno > t->count) {
    dbf_report(*t, "there is no record " + std::to_string(recno) + " to mark");
    return 1;
  }
  if (!writable(*t) || !dbf_refresh_date(*t)) return 1;
  dbf_drop_cache(*t);
  if (!file_pwrite(t->fd, &flag, 1, dbf_record_offset(*t, recno))) {
    dbf_report(*t, "record " + std::to_string(recno) + " was not marked: " + dbf_errno_text());
    return 1;
  }
  if (recno == t->recno) dbf_own_record(*t)[0] = flag;
  return 0;
}

}  // namespace

int tbl_write(int32_t recno) {
  Table* t = dbf_selected();
  if (!t) return 1;
  if (!writable(*t)) return 1;
  if (recno >= 1 && recno <= t->count) return rewrite(*t, recno);
  return append(*t);
}

int tbl_delete(int32_t recno) { return set_flag(recno, '*'); }
int tbl_recall(int32_t recno) { return set_flag(recno, ' '); }

int tbl_is_deleted() {
  Table* t = dbf_selected();
  return t && !t->rec.empty() && dbf_record(*t)[0] == '*' ? 1 : 0;
}

// ---- fields ---------------------------------------------------------------

namespace {

const FieldInfo* field_at(int field) {
  Table* t = dbf_selected();
  if (!t || field < 0 || static_cast<size_t>(field) >= t->fields.size()) return nullptr;
  return &t->fields[static_cast<size_t>(field)];
}

void store(const FieldInfo& f, std::string_view text) {
  Table* t = dbf_selected();
  uint8_t* p = dbf_own_record(*t) + f.offset;
  size_t n = std::min(text.size(), static_cast<size_t>(f.width));
  if (n) std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', static_cast<size_t>(f.width) - n);
}

}  // namespace

int fld_ref(std::string_view name) {
  Table* t = dbf_selected();
  if (!t) return -1;
  std::string want;
  for (char c : name) want += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!want.empty() && want.back() == ' ') want.pop_back();
  for (size_t i = 0; i < t->fields.size(); ++i)
    if (t->fields[i].name == want) return static_cast<int>(i);
  return -1;
}

void fld_get(int field, std::string* out) {
  const FieldInfo* f = field_at(field);
  if (!f) {
    out->clear();
    return;
  }
  const uint8_t* p = dbf_record(*dbf_selected()) + f->offset;
  out->assign(reinterpret_cast<const char*>(p), static_cast<size_t>(std::min(f->width, 256)));
  // Foreign writers pad with NULs; callers expect blanks.
  for (auto it = out->rbegin(); it != out->rend() && (*it == '\0' || *it == ' '); ++it) *it = ' ';
}

std::string fld_str(int field) {
  std::string s;
  fld_get(field, &s);
  return s;
}

double fld_double(int field) {
  Table* t = dbf_selected();
  if (!t || field < 0 || static_cast<size_t>(field) >= t->fields.size()) return 0.0;
  const FieldInfo* f = &t->fields[static_cast<size_t>(field)];
  const uint8_t* p = dbf_record(*t) + f->offset;
  return dbf_parse_number(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(f->width)));
}

int fld_replace(int field, std::string_view text) {
  const FieldInfo* f = field_at(field);
  if (!f) return -1;
  if (f->type == 'N' || f->type == 'F') {
    // A number given as text is stored as dBASE formats that number.
    if (text.find_first_not_of(' ') == std::string_view::npos) {
      store(*f, "");
      return 0;
    }
    return fld_replace(field, dbf_parse_number(text));
  }
  store(*f, text);
  return 0;
}

int fld_replace(int field, double value) {
  const FieldInfo* f = field_at(field);
  if (!f) return -1;
  bool overflow = false;
  store(*f, dbf_format_number(value, f->width, f->decimals, &overflow));
  return overflow ? 1 : 0;
}

int fld_count() {
  Table* t = dbf_selected();
  return t ? static_cast<int>(t->fields.size()) : 0;
}

std::string fld_name(int field) {
  const FieldInfo* f = field_at(field);
  return f ? f->name : std::string();
}

char fld_type(int field) {
  const FieldInfo* f = field_at(field);
  return f ? f->type : '\0';
}

int fld_width(int field) {
  const FieldInfo* f = field_at(field);
  return f ? f->width : 0;
}

int fld_decimals(int field) {
  const FieldInfo* f = field_at(field);
  return f ? f->decimals : 0;
}
