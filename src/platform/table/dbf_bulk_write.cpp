#include "platform/table/dbf_bulk_write.h"

#include <algorithm>
#include <cmath>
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

// The fields a store writes numbers into, checked once; false after
// reporting. Any field takes a number's text, as a number put into the
// record buffer does (a table from another program may hold its counts in
// a character field).
bool number_fields(const Table& t, const int* fields, int nfields, std::vector<const FieldInfo*>* out) {
  out->clear();
  for (int j = 0; j < nfields; ++j) {
    const int f = fields[j];
    if (f < 0 || static_cast<size_t>(f) >= t.fields.size()) {
      dbf_report(t, "no field " + std::to_string(f) + " to store numbers in");
      return false;
    }
    out->push_back(&t.fields[static_cast<size_t>(f)]);
  }
  if (!t.indexes.empty()) {
    dbf_report(t, "numbers are stored in bulk only while no index is open");
    return false;
  }
  return true;
}

// The field text of `value` put at p, as a record write through the buffer
// puts it (dbf_format_number, then blanks to the field's width); false,
// with p untouched, when it does not fit. Whole numbers without decimals
// (counts, cents) are written digit by digit: the general formatting goes
// through text and rounding, and a save or an update formats thousands.
bool put_number(uint8_t* p, const FieldInfo& f, double value) {
  const auto width = static_cast<size_t>(f.width);
  if (f.decimals == 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
    const auto whole = static_cast<int64_t>(value);
    uint64_t magnitude = whole < 0 ? static_cast<uint64_t>(-whole) : static_cast<uint64_t>(whole);
    char digits[24];
    size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (whole < 0) digits[n++] = '-';
    if (n > width) return false;
    std::memset(p, ' ', width - n);
    for (size_t i = 0; i < n; ++i) p[width - 1 - i] = static_cast<uint8_t>(digits[i]);
    return true;
  }
  bool overflow = false;
  const std::string text = dbf_format_number(value, f.width, f.decimals, &overflow);
  if (overflow) return false;
  const size_t n = std::min(text.size(), width);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', width - n);
  return true;
}

// Records first..last as the file holds them: from the read-ahead block when
// it holds them all, else read. false after reporting.
bool read_span(Table& t, int32_t first, int32_t last, std::vector<uint8_t>* out) {
  const auto len = static_cast<size_t>(t.rec_len);
  out->resize(static_cast<size_t>(last - first + 1) * len);
  if (t.block_n > 0 && first >= t.block_first && last < t.block_first + t.block_n) {
    std::memcpy(out->data(), t.block.data() + static_cast<size_t>(first - t.block_first) * len, out->size());
    return true;
  }
  size_t got = 0;
  if (!file_pread(t.fd, out->data(), out->size(), dbf_record_offset(t, first), &got) || got != out->size()) {
    dbf_report(t, "records " + std::to_string(first) + " to " + std::to_string(last) +
                      " cannot be read: " + dbf_errno_text());
    return false;
  }
  return true;
}

// Writes the records of `now` (records first..first+n-1) that differ from
// `was`, each run of consecutive ones with one write, and keeps the
// read-ahead block in step. false after reporting a failed write.
bool write_changed_runs(Table& t, int32_t first, int32_t n, const uint8_t* was, const uint8_t* now,
                        int32_t* written) {
  const auto len = static_cast<size_t>(t.rec_len);
  auto differs = [&](int32_t i) {
    const size_t at = static_cast<size_t>(i) * len;
    return std::memcmp(was + at, now + at, len) != 0;
  };
  for (int32_t i = 0; i < n;) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    int32_t j = i + 1;
    while (j < n && differs(j)) ++j;
    if (!dbf_make_writable(t)) {
      dbf_report(t, "the table could be opened only for reading; nothing was written");
      return false;
    }
    if (!dbf_refresh_date(t)) return false;
    const uint8_t* run = now + static_cast<size_t>(i) * len;
    const size_t bytes = static_cast<size_t>(j - i) * len;
    if (!file_pwrite(t.fd, run, bytes, dbf_record_offset(t, first + i))) {
      dbf_drop_cache(t);  // what the file holds now is not known
      dbf_report(t, "records " + std::to_string(first + i) + " to " + std::to_string(first + j - 1) +
                        " were not written: " + dbf_errno_text());
      return false;
    }
    // The block keeps what was written, so that a walk that stores as it
    // reads reads on without reading the records again; the current record
    // keeps the bytes it had.
    dbf_own_record(t);
    for (int32_t r = first + i; r < first + j; ++r)
      if (t.block_n > 0 && r >= t.block_first && r < t.block_first + t.block_n)
        std::memcpy(t.block.data() + static_cast<size_t>(r - t.block_first) * len,
                    now + static_cast<size_t>(r - first) * len, len);
    if (written) *written += j - i;
    i = j;
  }
  return true;
}

// Puts row `row`'s numbers into the record at p; a number that does not fit
// leaves the record as `was` holds it, and is recorded.
void put_row(uint8_t* p, const uint8_t* was, size_t len, const std::vector<const FieldInfo*>& places,
             const double* values, int32_t row, std::vector<UnfitNumber>* unfit) {
  for (size_t f = 0; f < places.size(); ++f) {
    if (put_number(p + places[f]->offset, *places[f], values[f])) continue;
    std::memcpy(p, was, len);
    if (unfit) unfit->push_back(UnfitNumber{row, static_cast<int>(f), values[f]});
    return;
  }
}

// The selected table, with the places of the asked numeric fields and
// nothing written yet; nullptr when there is none or (reported) a field is
// not a number.
Table* store_start(const int* fields, int nfields, int32_t* written, std::vector<const FieldInfo*>* places) {
  if (written) *written = 0;
  Table* t = dbf_selected();
  if (!t || !number_fields(*t, fields, nfields, places)) return nullptr;
  return t;
}

}  // namespace

int tbl_store_rows(int32_t first, int32_t n, const int* fields, int nfields, const double* rows,
                   int32_t* written, std::vector<UnfitNumber>* unfit) {
  std::vector<const FieldInfo*> places;
  Table* t = store_start(fields, nfields, written, &places);
  if (!t) return 1;
  if (n <= 0) return 0;
  if (first < 1 || int64_t{first} + n - 1 > t->count) {
    dbf_report(*t, "records " + std::to_string(first) + " to " + std::to_string(int64_t{first} + n - 1) +
                       " are not all in the table");
    return 1;
  }
  const auto len = static_cast<size_t>(t->rec_len);
  const int32_t span = static_cast<int32_t>(std::max<int64_t>(1, kSpanBytes / t->rec_len));
  std::vector<uint8_t> was, now;
  for (int32_t done = 0; done < n;) {
    const int32_t m = std::min(span, n - done);
    if (!read_span(*t, first + done, first + done + m - 1, &was)) return 1;
    now.assign(was.size(), static_cast<uint8_t>(' '));
    for (int32_t i = 0; i < m; ++i) {
      const size_t at = static_cast<size_t>(i) * len;
      const double* values = rows + static_cast<size_t>(done + i) * static_cast<size_t>(nfields);
      put_row(now.data() + at, was.data() + at, len, places, values, done + i, unfit);
    }
    if (!write_changed_runs(*t, first + done, m, was.data(), now.data(), written)) return 1;
    done += m;
  }
  return 0;
}

int tbl_store_fields_at(const int32_t* records, int32_t n, const int* fields, int nfields, const double* rows,
                        int32_t* written, std::vector<UnfitNumber>* unfit) {
  std::vector<const FieldInfo*> places;
  Table* t = store_start(fields, nfields, written, &places);
  if (!t) return 1;
  for (int32_t i = 0; i < n; ++i) {
    if (records[i] < 1 || records[i] > t->count || (i > 0 && records[i] <= records[i - 1])) {
      dbf_report(*t, "record " + std::to_string(records[i]) + " is out of order or outside the table");
      return 1;
    }
  }
  const auto len = static_cast<size_t>(t->rec_len);
  const int32_t span = static_cast<int32_t>(std::max<int64_t>(1, kSpanBytes / t->rec_len));
  std::vector<uint8_t> was, now;
  for (int32_t i = 0; i < n;) {
    // The records from records[i] on that lie within one span, read together.
    const int32_t first = records[i];
    int32_t j = i;
    while (j < n && records[j] - first < span) ++j;
    const int32_t last = records[j - 1];
    if (!read_span(*t, first, last, &was)) return 1;
    now = was;
    for (int32_t k = i; k < j; ++k) {
      const size_t at = static_cast<size_t>(records[k] - first) * len;
      const double* values = rows + static_cast<size_t>(k) * static_cast<size_t>(nfields);
      put_row(now.data() + at, was.data() + at, len, places, values, k, unfit);
    }
    if (!write_changed_runs(*t, first, last - first + 1, was.data(), now.data(), written)) return 1;
    i = j;
  }
  return 0;
}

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
