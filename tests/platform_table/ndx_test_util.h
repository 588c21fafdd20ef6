// Helpers of the index tests: an in-memory table of raw records, a reader for
// small .dbf files, the Perl index_dump oracle and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/file_io.h"
#include "platform/table/field_info.h"
#include "platform/table/ndx_file.h"

namespace ndx_test {

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Records as a table holds them: deletion flag, then the fields side by side.
struct MemTable {
  FieldList fields;
  int record_length = 1;
  std::vector<std::vector<uint8_t>> records;

  void add_field(const std::string& name, char type, int width, int decimals = 0) {
    fields.push_back({name, type, width, decimals, record_length});
    record_length += width;
  }
  // One text per field, already formatted to the field's width.
  int32_t add(const std::vector<std::string>& values) {
    std::vector<uint8_t> rec(static_cast<size_t>(record_length), ' ');
    for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
      size_t n = std::min(values[i].size(), static_cast<size_t>(fields[i].width));
      std::memcpy(rec.data() + fields[i].offset, values[i].data(), n);
    }
    records.push_back(std::move(rec));
    return static_cast<int32_t>(records.size());
  }
  const uint8_t* record(int32_t recno) const { return records[static_cast<size_t>(recno - 1)].data(); }
  int32_t count() const { return static_cast<int32_t>(records.size()); }
  RecordSource source() const {
    return [this](int32_t r) -> const uint8_t* {
      return r >= 1 && r <= count() ? records[static_cast<size_t>(r - 1)].data() : nullptr;
    };
  }
};

// Reads a dBASE III table (fields and records) with the layout rules of the format.
inline MemTable load_dbf(const std::string& path) {
  MemTable t;
  std::vector<uint8_t> b = read_file(path);
  if (b.size() < 32) return t;
  auto byte = [&b](size_t i) { return static_cast<uint32_t>(b[i]); };
  uint32_t count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  size_t header = byte(8) | byte(9) << 8, reclen = byte(10) | byte(11) << 8;
  for (size_t at = 32; at + 32 <= header && b[at] != 0x0d; at += 32) {
    std::string name(reinterpret_cast<const char*>(&b[at]),
                     strnlen(reinterpret_cast<const char*>(&b[at]), 11));
    t.add_field(name, static_cast<char>(b[at + 11]), b[at + 16], b[at + 17]);
  }
  for (uint32_t i = 0; i < count && header + (i + 1) * reclen <= b.size(); ++i)
    t.records.emplace_back(b.begin() + static_cast<long>(header + i * reclen),
                           b.begin() + static_cast<long>(header + (i + 1) * reclen));
  return t;
}

// (key text as index_dump prints it, record number)
using Entry = std::pair<std::string, int32_t>;

// The index in order as the Perl XBase::Index reader sees it.
inline std::vector<Entry> index_dump(const std::string& ndx_path) {
  std::vector<Entry> out;
  std::string cmd = "index_dump '" + ndx_path + "' X 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::string line;
  int c;
  while ((c = fgetc(p)) != EOF) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    size_t sp = line.rfind(' ');
    if (sp != std::string::npos) out.emplace_back(line.substr(0, sp), std::atoi(line.c_str() + sp + 1));
    line.clear();
  }
  pclose(p);
  return out;
}

inline bool have_index_dump() { return std::system("command -v index_dump >/dev/null 2>&1") == 0; }

// Perl prints numbers with 15 significant digits.
inline std::string perl_number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

inline std::vector<int32_t> walk_forward(NdxFile& ndx) {
  std::vector<int32_t> out;
  for (int32_t r = ndx.first(); r != 0; r = ndx.next()) out.push_back(r);
  return out;
}

inline std::vector<int32_t> walk_backward(NdxFile& ndx) {
  std::vector<int32_t> out;
  for (int32_t r = ndx.last(); r != 0; r = ndx.prev()) out.push_back(r);
  return out;
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/th_ndx_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    reset_file_ops();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

}  // namespace ndx_test
