// Reading numeric fields of a run of records in bulk: a long walk over a
// table (the update of every set's totals reads a million quantity records)
// costs little more than reading the file, instead of a positioning and a
// parse per field and record.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_number.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

constexpr size_t kBulkBytes = 256 * 1024;
constexpr int kMaxBulkFields = 32;

// One-character fields (counts 0 to 9) are read directly; others as dBASE reads them.
inline double number_at(const uint8_t* p, int width) {
  if (width == 1) {
    uint8_t c = p[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c == ' ' || c == 0) return 0;
  }
  return dbf_parse_number(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(width)));
}

// A blank (0x20) and a zero digit (0x30) are the only bytes that read 0x30
// once bit 4 is set, so a run of them shows no difference from 0x30 after
// that: a run of records of cards not held is told at the speed memory is
// read.
bool blank_or_zero_bytes(const uint8_t* p, size_t n) {
  constexpr uint64_t kBit4 = 0x1010101010101010ULL;
  constexpr uint64_t kZeros = 0x3030303030303030ULL;
  // Eight words a step, gathered in eight separate differences so that the
  // steps do not wait on one another.
  uint64_t lanes[8] = {};
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    uint64_t w[8];
    std::memcpy(w, p + i, 64);
    for (int k = 0; k < 8; ++k) lanes[k] |= (w[k] | kBit4) ^ kZeros;
  }
  uint64_t diff = 0;
  for (uint64_t lane : lanes) diff |= lane;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    diff |= (w | kBit4) ^ kZeros;
  }
  for (; i < n; ++i) diff |= (p[i] | 0x10u) ^ 0x30u;
  return diff == 0;
}

// Where the first byte other than a blank or a zero lies in p[from..n), n
// when there is none: looked for in stretches of 4 KiB, then within the
// stretch that holds it 64 bytes at a time, then byte by byte.
size_t first_other_byte(const uint8_t* p, size_t n, size_t from) {
  for (size_t size : {size_t{4096}, size_t{64}, size_t{1}}) {
    while (from < n && blank_or_zero_bytes(p + from, std::min(size, n - from))) from += size;
    if (from >= n) return n;
  }
  return from;
}

// Makes the table's read-ahead block hold records first..first+n-1 (all within
// the table). A walk over consecutive runs of records reads forward in large
// steps (`ahead`), so that it reads the file once; a run picked out of a
// table reads just itself. nullptr after reporting a failed read.
const uint8_t* bulk_records(Table& t, int32_t first, int32_t n, bool ahead) {
  const size_t len = static_cast<size_t>(t.rec_len);
  if (t.block_n > 0 && first >= t.block_first && first + n <= t.block_first + t.block_n)
    return t.block.data() + static_cast<size_t>(first - t.block_first) * len;
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  const int32_t want = ahead ? std::min(std::max(n, step), t.count - first + 1) : n;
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

// Where the asked fields lie in a record; on the stack, so that a bulk read
// allocates nothing.
struct FieldPlaces {
  int count = 0;
  int offset[kMaxBulkFields];
  int width[kMaxBulkFields];
};

// false after reporting an unknown field or too many of them.
bool field_places(const Table& t, const int* fields, int nfields, FieldPlaces* places) {
  if (nfields > kMaxBulkFields) {
    dbf_report(t, "bulk read of more than " + std::to_string(kMaxBulkFields) + " fields");
    return false;
  }
  for (int j = 0; j < nfields; ++j) {
    if (fields[j] < 0 || static_cast<size_t>(fields[j]) >= t.fields.size()) {
      dbf_report(t, "bulk read of an unknown field");
      return false;
    }
    places->offset[j] = t.fields[static_cast<size_t>(fields[j])].offset;
    places->width[j] = t.fields[static_cast<size_t>(fields[j])].width;
  }
  places->count = nfields;
  return true;
}

// Whether some asked field of the record holds a byte other than a blank or
// a zero digit: a number other than 0 may stand there.
bool fields_hold_digits(const uint8_t* rec, const FieldPlaces& places) {
  for (int j = 0; j < places.count; ++j)
    if (!blank_or_zero_bytes(rec + places.offset[j], static_cast<size_t>(places.width[j]))) return true;
  return false;
}

}  // namespace

int32_t tbl_next_held(int32_t first, const int* fields, int nfields) {
  Table* t = dbf_selected();
  FieldPlaces places;
  if (!t || nfields <= 0 || !field_places(*t, fields, nfields, &places)) return -1;
  const size_t len = static_cast<size_t>(t->rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  for (int32_t at = std::max(first, 1); at <= t->count;) {
    // What the read-ahead block already holds from `at` on, else a new block.
    const bool cached = t->block_n > 0 && at >= t->block_first && at < t->block_first + t->block_n;
    const int32_t n = cached ? t->block_first + t->block_n - at : std::min(step, t->count - at + 1);
    const uint8_t* recs = bulk_records(*t, at, n, true);
    if (!recs) return -1;
    // Only records with a byte other than a blank or a zero (rare: the cards
    // held, a deletion mark) are looked at field by field.
    const size_t bytes = static_cast<size_t>(n) * len;
    for (size_t from = 0; (from = first_other_byte(recs, bytes, from)) < bytes;) {
      const size_t r = from / len;
      if (fields_hold_digits(recs + r * len, places)) return at + static_cast<int32_t>(r);
      from = (r + 1) * len;
    }
    at += n;
  }
  return t->count + 1;
}

int32_t tbl_read_numbers(int32_t first, int32_t count, const int* fields, int nfields, double* out) {
  Table* t = dbf_selected();
  if (!t || first < 1 || count <= 0 || nfields <= 0) return 0;
  FieldPlaces places;
  if (!field_places(*t, fields, nfields, &places)) return -1;
  const int32_t n = std::min(count, t->count - first + 1);
  const size_t len = static_cast<size_t>(t->rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  // Through the same block as tbl_next_held, so that a run just looked at is
  // not read from the file again; otherwise only the run is read.
  for (int32_t done = 0; done < n;) {
    const int32_t want = std::min(step, n - done);
    const uint8_t* recs = bulk_records(*t, first + done, want, false);
    if (!recs) return -1;
    for (int32_t r = 0; r < want; ++r) {
      const uint8_t* rec = recs + static_cast<size_t>(r) * len;
      double* row = out + static_cast<size_t>(done + r) * static_cast<size_t>(nfields);
      for (int j = 0; j < nfields; ++j) row[j] = number_at(rec + places.offset[j], places.width[j]);
    }
    done += want;
  }
  return std::max<int32_t>(n, 0);
}
