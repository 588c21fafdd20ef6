// Shared helpers of the table tests: a scratch folder, captured messages, raw file bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/file_io.h"
#include "platform/table/table.h"

namespace table_test {

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the table layer asks of the file seam while watched: how many reads
// and of how many bytes, and each write's size and place.
struct FileCalls {
  int reads = 0;
  size_t read_bytes = 0;
  std::vector<std::pair<size_t, off_t>> writes;
};

// Starts watching from nothing; reset_file_ops() stops it (the fixture does
// so at the end of every test).
inline FileCalls& watch_file_calls() {
  static FileCalls calls;
  calls = FileCalls{};
  FileOps ops = system_file_ops();
  ops.pread = [](int fd, void* b, size_t n, off_t off) {
    ++calls.reads;
    calls.read_bytes += n;
    return ::pread(fd, b, n, off);
  };
  ops.pwrite = [](int fd, const void* b, size_t n, off_t off) {
    calls.writes.emplace_back(n, off);
    return ::pwrite(fd, b, n, off);
  };
  set_file_ops(ops);
  return calls;
}

// Every test gets a fresh folder, a clean table registry and its messages collected.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/th_table_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    tbl_set_reporter([this](const std::string& m) { messages_.push_back(m); });
  }
  void TearDown() override {
    tbl_close_all();
    reset_file_ops();
    tbl_set_reporter(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string all_messages() const {
    std::string s;
    for (const auto& m : messages_) s += m + "\n";
    return s;
  }

  // A table with a text, a whole-number and a money field, and `n` records.
  std::string make_cards(const std::string& name, int n) {
    std::string p = path(name);
    EXPECT_EQ(tbl_create(p, {{"NAME", 'C', 12}, {"YEAR", 'N', 4}, {"PRICE", 'N', 7, 2}}), 0);
    int ref = tbl_open(p);
    EXPECT_GE(ref, 0);
    for (int i = 1; i <= n; ++i) {
      tbl_go(0);
      EXPECT_EQ(fld_replace(fld_ref("NAME"), "card " + std::to_string(i)), 0);
      // Past record 8,099 the year overflows into asterisks; no test reads it there.
      EXPECT_GE(fld_replace(fld_ref("YEAR"), 1900.0 + i), 0);
      EXPECT_EQ(fld_replace(fld_ref("PRICE"), i * 0.25), 0);
      EXPECT_EQ(tbl_write(0), 0);
    }
    tbl_close();
    return p;
  }

  std::string dir_;
  std::vector<std::string> messages_;
};

}  // namespace table_test
