// Reading numeric fields of a run of records in bulk: a long walk over a
// table (the update of every set's totals reads a million quantity records)
// costs little more than reading the file, instead of a positioning and a
// parse per field and record.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_number.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

constexpr size_t kBulkBytes = 256 * 1024;

// One-character fields (counts 0 to 9) are read directly; others as dBASE reads them.
inline double number_at(const uint8_t* p, int width) {
  if (width == 1) {
    uint8_t c = p[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c == ' ' || c == 0) return 0;
  }
  return dbf_parse_number(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(width)));
}

// Makes the table's read-ahead block hold records first..first+n-1 (all within
// the table), reading forward in large steps so that a walk over consecutive
// runs of records reads the file once. nullptr after reporting a failed read.
const uint8_t* bulk_records(Table& t, int32_t first, int32_t n) {
  const size_t len = static_cast<size_t>(t.rec_len);
  if (t.block_n > 0 && first >= t.block_first && first + n <= t.block_first + t.block_n)
    return t.block.data() + static_cast<size_t>(first - t.block_first) * len;
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  const int32_t want = std::min(std::max(n, step), t.count - first + 1);
  t.block.resize(static_cast<size_t>(want) * len);
  t.block_n = 0;
  size_t got = 0;
  const bool ok = file_pread(t.fd, t.block.data(), t.block.size(), dbf_record_offset(t, first), &got);
  const int32_t whole = static_cast<int32_t>(got / len);
  if (!ok || whole < n) {
    dbf_report(t, "records from " + std::to_string(first) + " cannot be read" +
                      (ok ? std::string(": the file is shorter than its records") : ": " + dbf_errno_text()));
    return nullptr;
  }
  t.block_first = first;
  t.block_n = whole;
  t.last_read = first + whole - 1;
  return t.block.data();
}

// Field positions of the selected table's fields; false after reporting an unknown one.
bool field_places(Table& t, const int* fields, int nfields, std::vector<int>* offset, std::vector<int>* width) {
  offset->resize(static_cast<size_t>(nfields));
  width->resize(static_cast<size_t>(nfields));
  for (int j = 0; j < nfields; ++j) {
    if (fields[j] < 0 || static_cast<size_t>(fields[j]) >= t.fields.size()) {
      dbf_report(t, "bulk read of an unknown field");
      return false;
    }
    (*offset)[static_cast<size_t>(j)] = t.fields[static_cast<size_t>(fields[j])].offset;
    (*width)[static_cast<size_t>(j)] = t.fields[static_cast<size_t>(fields[j])].width;
  }
  return true;
}

}  // namespace

int tbl_fields_zero(int32_t first, int32_t count, const int* fields, int nfields) {
  Table* t = dbf_selected();
  if (!t || nfields <= 0) return -1;
  std::vector<int> offset, width;
  if (!field_places(*t, fields, nfields, &offset, &width)) return -1;
  if (first < 1) first = 1;
  const int32_t last = count > 0 ? std::min(t->count, first + count - 1) : first - 1;
  const size_t len = static_cast<size_t>(t->rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  for (int32_t at = first; at <= last;) {
    const int32_t n = std::min(step, last - at + 1);
    const uint8_t* recs = bulk_records(*t, at, n);
    if (!recs) return -1;
    // A run whose every byte is a blank or a zero (the usual run of cards not
    // held) needs no look at its fields; the loop is one the compiler widens.
    const size_t bytes = static_cast<size_t>(n) * len;
    unsigned other = 0;
    for (size_t i = 0; i < bytes; ++i) other |= static_cast<unsigned>(recs[i] != ' ') & static_cast<unsigned>(recs[i] != '0');
    if (!other) {
      at += n;
      continue;
    }
    for (int32_t r = 0; r < n; ++r) {
      const uint8_t* rec = recs + static_cast<size_t>(r) * len;
      for (int j = 0; j < nfields; ++j) {
        const uint8_t* p = rec + offset[static_cast<size_t>(j)];
        for (int b = 0; b < width[static_cast<size_t>(j)]; ++b)
          if (p[b] != ' ' && p[b] != '0') return 0;  // may hold a number: the caller reads it
      }
    }
    at += n;
  }
  return 1;
}

int32_t tbl_read_numbers(int32_t first, int32_t count, const int* fields, int nfields, double* out) {
  Table* t = dbf_selected();
  if (!t || first < 1 || count <= 0 || nfields <= 0) return 0;
  std::vector<int> offset(static_cast<size_t>(nfields)), width(static_cast<size_t>(nfields));
  for (int j = 0; j < nfields; ++j) {
    if (fields[j] < 0 || static_cast<size_t>(fields[j]) >= t->fields.size()) {
      dbf_report(*t, "bulk read of an unknown field");
      return -1;
    }
    offset[static_cast<size_t>(j)] = t->fields[static_cast<size_t>(fields[j])].offset;
    width[static_cast<size_t>(j)] = t->fields[static_cast<size_t>(fields[j])].width;
  }
  const int32_t n = std::min(count, t->count - first + 1);
  if (n <= 0) return 0;
  const size_t len = static_cast<size_t>(t->rec_len);
  const int32_t per_chunk = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(n, per_chunk)) * len);
  int32_t done = 0;
  while (done < n) {
    const int32_t want = std::min(per_chunk, n - done);
    size_t got = 0;
    bool ok = file_pread(t->fd, buf.data(), static_cast<size_t>(want) * len, dbf_record_offset(*t, first + done), &got);
    const int32_t whole = static_cast<int32_t>(got / len);
    if (!ok) {
      dbf_report(*t, "records from " + std::to_string(first + done) + " cannot be read: " + dbf_errno_text());
      return -1;
    }
    for (int32_t r = 0; r < whole; ++r) {
      const uint8_t* rec = buf.data() + static_cast<size_t>(r) * len;
      double* row = out + static_cast<size_t>(done + r) * static_cast<size_t>(nfields);
      for (int j = 0; j < nfields; ++j) row[j] = number_at(rec + offset[static_cast<size_t>(j)], width[static_cast<size_t>(j)]);
    }
    done += whole;
    if (whole < want) break;  // the file ends sooner than its header says
  }
  return done;
}
