// Reading numeric fields of a run of records in bulk: a long walk over a
// table (the update of every set's totals reads a million quantity records)
// costs little more than reading the file, instead of a positioning and a
// parse per field and record.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_bulk_read.h"
#include "platform/table/dbf_number.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

constexpr size_t kBulkBytes = 256 * 1024;
constexpr int kMaxBulkFields = 32;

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
// when there is none. The 64 bytes from `from` are looked at first (a walk
// through a collection that holds many cards finds one there), then the
// stretch is passed 4 KiB at a time, and the one that holds the byte is
// narrowed down 64 bytes at a time, then byte by byte.
size_t first_other_byte(const uint8_t* p, size_t n, size_t from) {
  if (from < n && !blank_or_zero_bytes(p + from, std::min(size_t{64}, n - from))) {
    while (((p[from] | 0x10u) ^ 0x30u) == 0) ++from;
    return from;
  }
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
  dbf_own_record(t);
  dbf_size_block(t.block, static_cast<size_t>(want) * len);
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

// The asked fields of a record read as dBASE reads them, into row[0..count).
void read_row(const uint8_t* rec, const FieldPlaces& places, double* row) {
  for (int j = 0; j < places.count; ++j)
    row[j] = dbf_parse_number(std::string_view(reinterpret_cast<const char*>(rec + places.offset[j]),
                                               static_cast<size_t>(places.width[j])));
}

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

// Whether record `first` lies in the read-ahead block or at most `step`
// records past its end: a walk that reads runs one after the other.
bool follows_block(const Table& t, int32_t first, int32_t step) {
  return t.block_n > 0 && first >= t.block_first && first <= t.block_first + t.block_n + step;
}

// Where one-character fields lie within eight bytes of a record: the first
// byte's place, and a mask of the fields' bytes in a little-endian word
// loaded from there.
struct ByteWindow {
  bool usable = false;
  size_t start = 0;
  uint64_t mask = 0;
};

ByteWindow byte_window(const FieldPlaces& places) {
  ByteWindow w;
  if (std::endian::native != std::endian::little || places.count == 0) return w;
  int lo = places.offset[0], hi = places.offset[0];
  for (int j = 0; j < places.count; ++j) {
    lo = std::min(lo, places.offset[j]);
    hi = std::max(hi, places.offset[j]);
  }
  if (hi - lo >= 8) return w;
  w.usable = true;
  w.start = static_cast<size_t>(lo);
  for (int j = 0; j < places.count; ++j) w.mask |= uint64_t{0xFF} << (8 * (places.offset[j] - lo));
  return w;
}

// One-character fields holding a digit or a blank, read without a branch on
// which; false (nothing decided) when some byte is anything else.
bool narrow_numbers(const uint8_t* rec, const FieldPlaces& places, double* row) {
  bool plain = true;
  for (int j = 0; j < places.count; ++j) {
    const uint8_t c = rec[places.offset[j]];
    const unsigned digit = static_cast<unsigned>(c) - '0';
    plain = plain && (digit < 10 || c == ' ');
    row[j] = digit < 10 ? static_cast<double>(digit) : 0.0;
  }
  return plain;
}

}  // namespace

namespace {

struct KeptBlock {
  void* p = nullptr;
  size_t bytes = 0;
};
constexpr int kKeptBlocks = 8;
KeptBlock kept_blocks[kKeptBlocks];

}  // namespace

void* dbf_block_take(size_t bytes) {
  for (KeptBlock& k : kept_blocks) {
    if (k.p && k.bytes == bytes) {
      void* p = k.p;
      k = KeptBlock{};
      return p;
    }
  }
  return ::operator new(bytes);
}

void dbf_block_give(void* p, size_t bytes) {
  for (KeptBlock& k : kept_blocks) {
    if (!k.p) {
      k = KeptBlock{p, bytes};
      return;
    }
  }
  ::operator delete(p);
}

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

namespace {

// The selected table and the places of `fields`, for a bulk read of records
// first..first+count-1; null when nothing is to be read, with *refused the
// call's answer: 0 for no table or an empty run, -1 for a field not there.
Table* bulk_read_start(int32_t first, int32_t count, const int* fields, int nfields, FieldPlaces* places,
                       int32_t* refused) {
  *refused = 0;
  Table* t = dbf_selected();
  if (!t || first < 1 || count <= 0 || nfields <= 0) return nullptr;
  if (field_places(*t, fields, nfields, places)) return t;
  *refused = -1;
  return nullptr;
}

// Records first..first+n-1 of `t` through the read-ahead block, `visit(rec, k)`
// called for the k-th of them; false when a read fails. Through the same
// block as tbl_next_held, so that a run just looked at is not read from the
// file again. A run that starts where the block ends, or a little past it
// (runs read one after the other through the table), is read ahead; one
// picked out elsewhere reads just itself.
template <class Visit>
bool walk_run(Table& t, int32_t first, int32_t n, Visit visit) {
  const size_t len = static_cast<size_t>(t.rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  const bool ahead = follows_block(t, first, step);
  for (int32_t done = 0; done < n;) {
    const int32_t want = std::min(step, n - done);
    const uint8_t* recs = bulk_records(t, first + done, want, ahead);
    if (!recs) return false;
    for (int32_t r = 0; r < want; ++r) visit(recs + static_cast<size_t>(r) * len, done + r);
    done += want;
  }
  return true;
}

}  // namespace

namespace {

// A run of records read row by row, `per_row(rec, places, row)` filling
// out[k * nfields ..] for the run's k-th record.
template <typename T, typename PerRow>
int32_t read_rows(int32_t first, int32_t count, const int* fields, int nfields, T* out, PerRow per_row) {
  FieldPlaces places;
  int32_t refused = 0;
  Table* t = bulk_read_start(first, count, fields, nfields, &places, &refused);
  if (!t) return refused;
  const int32_t n = std::min(count, t->count - first + 1);
  const bool read = walk_run(*t, first, n, [&](const uint8_t* rec, int32_t k) {
    per_row(rec, places, out + static_cast<size_t>(k) * static_cast<size_t>(nfields));
  });
  return read ? std::max<int32_t>(n, 0) : -1;
}

}  // namespace

int32_t tbl_read_numbers(int32_t first, int32_t count, const int* fields, int nfields, double* out) {
  return read_rows(
      first, count, fields, nfields, out,
      [](const uint8_t* rec, const FieldPlaces& places, double* row) { read_row(rec, places, row); });
}

namespace {

// Of `want` records at recs (places done.. in the run), those whose asked
// fields hold a byte other than a blank or a zero: their places appended to
// at[found..]; returns the new count. Record by record, without a branch on
// what each holds (in a set partly held that is a coin toss the processor
// cannot learn): every record's place is written, and the count moves on
// only past a record that holds something.
int32_t select_held(const uint8_t* recs, int32_t want, size_t len, int32_t done, const FieldPlaces& places,
                    bool narrow, const ByteWindow& window, int32_t* at, int32_t found) {
  int32_t r = 0;
  if (window.usable) {
    // The fields' bytes of a record in one load of eight; the load may
    // reach into the next record, so the records whose load would pass
    // the run's end are left to the loop below.
    const size_t bytes = static_cast<size_t>(want) * len;
    const auto loads =
        static_cast<int32_t>(bytes >= window.start + 8 ? (bytes - window.start - 8) / len + 1 : 0);
    for (; r < loads; ++r) {
      uint64_t w;
      std::memcpy(&w, recs + static_cast<size_t>(r) * len + window.start, 8);
      at[found] = done + r;
      found += (((w | 0x1010101010101010ULL) ^ 0x3030303030303030ULL) & window.mask) != 0 ? 1 : 0;
    }
  }
  if (narrow) {
    for (; r < want; ++r) {
      const uint8_t* rec = recs + static_cast<size_t>(r) * len;
      unsigned other = 0;
      for (int j = 0; j < places.count; ++j) other |= (rec[places.offset[j]] | 0x10u) ^ 0x30u;
      at[found] = done + r;
      found += other != 0 ? 1 : 0;
    }
  } else {
    for (; r < want; ++r) {
      at[found] = done + r;
      found += fields_hold_digits(recs + static_cast<size_t>(r) * len, places) ? 1 : 0;
    }
  }
  return found;
}

// The records of first..first+n-1 that hold something, found block by
// block through the read-ahead (every block read ahead: the whole run is
// looked through); `take(rec, h)` is called for the h-th found, whose place
// is at[h]. Returns how many were found, or -1 when a read fails.
template <class Take>
int32_t walk_held(Table& t, int32_t first, int32_t n, const FieldPlaces& places, bool narrow,
                  const ByteWindow& window, int32_t* at, Take take) {
  const size_t len = static_cast<size_t>(t.rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  int32_t found = 0;
  for (int32_t done = 0; done < n;) {
    const int32_t want = std::min(step, n - done);
    const uint8_t* recs = bulk_records(t, first + done, want, true);
    if (!recs) return -1;
    const int32_t from = found;
    found = select_held(recs, want, len, done, places, narrow, window, at, found);
    for (int32_t h = from; h < found; ++h) take(recs + static_cast<size_t>(at[h] - done) * len, h);
    done += want;
  }
  return found;
}

}  // namespace

int32_t tbl_read_held(int32_t first, int32_t count, const int* fields, int nfields, int32_t* at,
                      double* out) {
  FieldPlaces places;
  int32_t refused = 0;
  Table* t = bulk_read_start(first, count, fields, nfields, &places, &refused);
  if (!t) return refused;
  // One-character fields (copy counts) are told by one byte each, and all
  // of them at once when they lie within eight bytes of one another.
  bool narrow = true;
  for (int j = 0; j < nfields; ++j) narrow = narrow && places.width[j] == 1;
  const ByteWindow window = narrow ? byte_window(places) : ByteWindow{};
  const int32_t n = std::min(count, t->count - first + 1);
  return walk_held(*t, first, n, places, narrow, window, at, [&](const uint8_t* rec, int32_t h) {
    double* row = out + static_cast<size_t>(h) * static_cast<size_t>(nfields);
    if (narrow && narrow_numbers(rec, places, row)) return;
    read_row(rec, places, row);
  });
}

int32_t tbl_read_numbers_at(int32_t first, const int32_t* at, int32_t n, const int* fields, int nfields,
                            double* out) {
  Table* t = dbf_selected();
  if (!t || n <= 0 || nfields <= 0) return 0;
  FieldPlaces places;
  if (!field_places(*t, fields, nfields, &places)) return -1;
  const int32_t last = first + at[n - 1];
  if (first < 1 || at[0] < 0 || last > t->count) {
    dbf_report(*t, "records from " + std::to_string(first) + " to " + std::to_string(last) +
                       " are not all in the table");
    return -1;
  }
  const size_t len = static_cast<size_t>(t->rec_len);
  const int32_t step = static_cast<int32_t>(std::max<size_t>(1, kBulkBytes / len));
  // Runs that follow one another through the file are read ahead; a run
  // picked out far from the last (a collection of a few sets) reads itself.
  const bool ahead = follows_block(*t, first + at[0], step);
  for (int32_t j = 0; j < n;) {
    const int32_t from = first + at[j];
    const int32_t span = std::min(step, last - from + 1);
    const uint8_t* recs = bulk_records(*t, from, span, ahead);
    if (!recs) return -1;
    const int32_t end = t->block_first + t->block_n;  // the records the block holds
    for (; j < n && first + at[j] < end; ++j) {
      const uint8_t* rec = t->block.data() + static_cast<size_t>(first + at[j] - t->block_first) * len;
      double* row = out + static_cast<size_t>(j) * static_cast<size_t>(nfields);
      read_row(rec, places, row);
    }
  }
  return n;
}

int32_t tbl_read_letters(int32_t first, int32_t count, const int* fields, int nfields, char* out) {
  return read_rows(first, count, fields, nfields, out,
                   [](const uint8_t* rec, const FieldPlaces& places, char* row) {
                     for (int j = 0; j < places.count; ++j) {
                       const uint8_t c = rec[places.offset[j]];
                       row[j] = c == 0 ? ' ' : static_cast<char>(c);
                     }
                   });
}

int32_t tbl_read_held_digits(int32_t first, int32_t count, const int* fields, int nfields, int32_t* at,
                             int8_t* digits) {
  FieldPlaces places;
  int32_t refused = 0;
  Table* t = bulk_read_start(first, count, fields, nfields, &places, &refused);
  if (!t) return refused;
  for (int j = 0; j < nfields; ++j) {
    if (places.width[j] != 1) {
      dbf_report(*t, "digits are read in bulk only from one-character fields");
      return -1;
    }
  }
  const ByteWindow window = byte_window(places);
  const auto width = static_cast<size_t>(nfields);
  const int32_t n = std::min(count, t->count - first + 1);
  // Only the records found are read as digits: a digit is its value, any
  // other byte (a blank, a sign, an asterisk) reads 0 in a field this narrow.
  return walk_held(*t, first, n, places, true, window, at, [&](const uint8_t* rec, int32_t h) {
    int8_t* d = digits + static_cast<size_t>(h) * width;
    for (int j = 0; j < nfields; ++j) {
      const unsigned digit = static_cast<unsigned>(rec[places.offset[j]]) - '0';
      d[j] = static_cast<int8_t>(digit < 10 ? digit : 0);
    }
  });
}
