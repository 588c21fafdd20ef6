// Index build and walk speed: a 100,000-record table is written as a .dbf,
// read back, and indexed on a character and on a numeric key; then each index
// is walked from first() to the end, and grown by incremental inserts; the
// same build and walk are timed through the table layer (idx_create, tbl_skip).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/table/key_expr.h"
#include "platform/table/ndx_file.h"
#include "platform/table/table.h"

namespace {

// Every record the table is written with is indexed by both builds and walked by the table layer.
constexpr int32_t kRecords = 100000;
// The second index is built over all but the last kInserts records, and those 20,000 are then
// added one at a time.
constexpr int32_t kInserts = 20000;

// Holds the whole file in memory; record(r) counts from 1, so with a 97-byte header and 31-byte
// records, record(3) begins at byte 97 + 2 × 31 = 159.
struct Table {
  FieldList fields;
  std::vector<uint8_t> bytes;
  size_t header = 0, record_length = 0;
  const uint8_t* record(int32_t r) const {
    return bytes.data() + header + static_cast<size_t>(r - 1) * record_length;
  }
};

// Stores v low byte first, so 97 becomes the bytes 0x61 0x00.
void put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A dBASE III table: NAME C(20), PRICE N(10,2), records in random key order.
void write_dbf(const std::string& path, int32_t count) {
  const struct {
    const char* name;
    char type;
    int width, dec;
  } f[] = {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 10, 2}};
  // A 32-byte file header, one 32-byte descriptor for each of the two fields and one terminator
  // byte: 97 bytes.
  std::string head(32 + 32 * 2 + 1, '\0');
  head[0] = 3;
  head[1] = 126;
  head[2] = 1;
  head[3] = 1;
  // The record count goes into bytes 4 to 7, low byte first.
  for (int i = 0; i < 4; ++i) head[4 + static_cast<size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xff);
  put16(head, 8, static_cast<unsigned>(head.size()));
  // Record length 31: one deletion-flag byte plus the widths 20 and 10.
  put16(head, 10, 31);
  for (size_t i = 0; i < 2; ++i) {
    // Only the name's characters are copied; the rest of the descriptor stays zero, which pads the
    // name.
    std::memcpy(&head[32 + 32 * i], f[i].name, std::strlen(f[i].name));
    head[32 + 32 * i + 11] = f[i].type;
    head[32 + 32 * i + 16] = static_cast<char>(f[i].width);
    head[32 + 32 * i + 17] = static_cast<char>(f[i].dec);
  }
  // The 0x0d byte ends the descriptors, and read_dbf stops its scan on it.
  head.back() = 0x0d;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  // The fixed seed makes every run write the same keys.
  std::mt19937 rng(1);
  for (int32_t r = 0; r < count; ++r) {
    char rec[40];
    unsigned v = static_cast<unsigned>(rng() % 1000000);
    // v % 60000 lets names repeat, so the NAME key has duplicates; PRICE comes from v / 100 with
    // two decimals, so v = 123456 gives 1234.56. The leading blank is the deletion flag.
    std::snprintf(rec, sizeof rec, " PLAYER %-12u%s", v % 60000, dbase_str(v / 100.0, 10, 2).c_str());
    out.write(rec, 31);
  }
  // 0x1a marks the end of the file after the last record.
  out.put(0x1a);
}

Table read_dbf(const std::string& path) {
  Table t;
  std::ifstream in(path, std::ios::binary);
  t.bytes.assign(std::istreambuf_iterator<char>(in), {});
  t.header = t.bytes[8] | t.bytes[9] << 8;
  t.record_length = t.bytes[10] | t.bytes[11] << 8;
  // Field data starts at offset 1 because byte 0 of each record is the deletion flag, so NAME gets
  // offset 1 and PRICE gets offset 21.
  int offset = 1;
  for (size_t at = 32; t.bytes[at] != 0x0d; at += 32) {
    FieldInfo fi;
    // The name ends at the first zero byte of the zero-padded descriptor.
    fi.name = reinterpret_cast<const char*>(&t.bytes[at]);
    fi.type = static_cast<char>(t.bytes[at + 11]);
    fi.width = t.bytes[at + 16];
    fi.decimals = t.bytes[at + 17];
    fi.offset = offset;
    offset += fi.width;
    t.fields.push_back(fi);
  }
  return t;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Peak resident size of this process as getrusage reports it, printed by main as KiB.
long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void run(const Table& t, const std::string& dir, const char* label, const char* expression) {
  // Hands the index code a pointer into t.bytes, so t must outlive every index built from src.
  RecordSource src = [&t](int32_t r) { return t.record(r); };
  std::string name = dir + "/" + label + ".NDX", error;
  auto t0 = std::chrono::steady_clock::now();
  auto ndx = NdxFile::create(name, expression, false, t.fields, kRecords, src, &error);
  double build = seconds_since(t0);
  if (!ndx) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return;
  }
  t0 = std::chrono::steady_clock::now();
  int32_t walked = 0;
  // first() and next() return record numbers, with 0 at the end, so walked counts every key in
  // index order.
  for (int32_t r = ndx->first(); r != 0; r = ndx->next()) ++walked;
  double walk = seconds_since(t0);

  // Incremental inserts of the first records again under new numbers, in table order.
  auto grown = NdxFile::create(dir + "/" + label + "2.NDX", expression, false, t.fields, kRecords - kInserts,
                               src, &error);
  t0 = std::chrono::steady_clock::now();
  // This runs from record 80,001 to 100,000, which is kInserts inserts, so kInserts / insert is
  // inserts per second.
  for (int32_t r = kRecords - kInserts + 1; r <= kRecords; ++r) grown->insert(t.record(r), r, &error);
  double insert = seconds_since(t0);
  // The same through the table layer: idx_create reading the records from the
  // file, then tbl_top and tbl_skip(1) to the end in index order.
  bench::need(tbl_open(dir + "/CARDS.DBF") >= 0, "tbl_open");
  t0 = std::chrono::steady_clock::now();
  // Each build gets its own file name, so the three indexes of one key never overwrite each other.
  bench::need(idx_create(dir + "/" + label + "3.NDX", expression, 0, 0) >= 0, "idx_create");
  double table_build = seconds_since(t0);
  t0 = std::chrono::steady_clock::now();
  int32_t skipped = 0;
  // tbl_top and tbl_skip return 0 while positioned on a record, so skipped counts the records in
  // index order.
  for (int rc = tbl_top(); rc == 0; rc = tbl_skip(1)) ++skipped;
  double skip_walk = seconds_since(t0);
  tbl_close();
  // Each figure is a count divided by seconds; for example, a build of 0.5 s gives 100000 / 0.5 =
  // 200000 keys per second.
  std::printf("%-10s %-12s %10.0f %10.0f %10.0f %10.0f %10.0f %8ld\n", label, expression, kRecords / build,
              kRecords / table_build, walked / walk, skipped / skip_walk, kInserts / insert,
              std::filesystem::file_size(name) / 1024);
  // gather takes milliseconds, hence the factor of 1000.
  bench::gather(std::string("index create, ") + expression, -1, table_build * 1000, kRecords,
                bench::peak_rss_kb(), -1);
  bench::gather(std::string("index walk, tbl_skip, ") + expression, -1, skip_walk * 1000, skipped,
                bench::peak_rss_kb(), -1);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_ndx_XXXXXX";
  // mkdtemp creates the directory and replaces the X's in tmpl with its name.
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  // The table is written and read once, and both runs share it.
  write_dbf(dir + "/CARDS.DBF", kRecords);
  Table t = read_dbf(dir + "/CARDS.DBF");
  std::printf("%d records; keys per second\n", kRecords);
  std::printf("%-10s %-12s %10s %10s %10s %10s %10s %8s\n", "index", "key", "create", "idx_create", "walk",
              "tbl_skip", "insert", "KiB");
  run(t, dir, "CHAR", "UPPER(NAME)");
  run(t, dir, "NUMERIC", "PRICE");
  std::printf("peak RSS: %ld KiB\n", peak_rss_kb());
  // Removes the .dbf and every index file the runs left behind.
  std::filesystem::remove_all(dir);
  return 0;
}
