// Shared helpers of the sample-edition tests: temporary folders, generation
// through the library and through the program, and edits of single fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tools/sample/check_edition.h"
#include "tools/sample/sample_edition.h"
#include "tools/sample/write_sample.h"

namespace sample_test {

namespace fs = std::filesystem;

// Both paths are built from directory macros the build defines, so the tests find the hockey lists
// and the generator program wherever the tree and build folder are.
inline std::string hockey_data() { return std::string(TH_SOURCE_DIR) + "/data/hockey"; }
inline std::string generator() { return std::string(TH_BINARY_DIR) + "/tools/sample/talhnd_sample"; }
// Yields an empty string when /usr/bin/index_dump does not exist, which lets a caller tell that
// the tool is absent.
inline std::string index_dump() { return fs::exists("/usr/bin/index_dump") ? "/usr/bin/index_dump" : ""; }

// A fresh folder removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "th_sample_XXXXXX").string();
    // mkdtemp rewrites the six X characters inside templ's own buffer, so templ then names the
    // folder it created; when mkdtemp fails, path_ is left empty.
    path_ = ::mkdtemp(templ.data()) ? templ : "";
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload of remove_all reports failure through ec instead of throwing, which
    // keeps the destructor from throwing.
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// EXPECT is used here because gtest's ASSERT macros only work in functions returning void; on a
// failed load or build the test is marked failed and whatever e holds is still returned.
inline SampleEdition build(const SampleOptions& opt, const Edition& ed = current_edition()) {
  SampleSources src;
  std::string error;
  EXPECT_TRUE(load_sample_sources(hockey_data(), &src, &error)) << error;
  SampleEdition e;
  EXPECT_TRUE(build_sample(src, ed, opt, &e, &error)) << error;
  return e;
}

inline void generate(const std::string& dir, const SampleOptions& opt,
                     const Edition& ed = current_edition()) {
  SampleEdition e = build(opt, ed);
  std::string error;
  // ASSERT is allowed here because generate returns void; a failed write stops this helper only,
  // not the calling test.
  ASSERT_TRUE(write_sample(e, dir, &error)) << error;
}

inline std::string problems_of(const CheckResult& r) {
  std::string all;
  // Each problem is followed by a newline, so a result with no problems gives an empty string.
  for (const std::string& p : r.problems) all += p + "\n";
  return all;
}

// Stores one field of one record through the table layer, as a careless tool would.
inline void set_field(const std::string& path, int32_t recno, const std::string& field,
                      const std::string& value) {
  ASSERT_GE(tbl_open(path), 0) << path;
  ASSERT_EQ(tbl_go(recno), kTblOk);
  int f = fld_ref(field);
  ASSERT_GE(f, 0) << field;
  // fld_replace edits the buffer of the current record, and tbl_write(recno) stores that buffer
  // back over the same record number.
  EXPECT_EQ(fld_replace(f, value), 0);
  ASSERT_EQ(tbl_write(recno), 0);
  tbl_close();
}

inline std::string get_field(const std::string& path, int32_t recno, const std::string& field) {
  EXPECT_GE(tbl_open(path), 0) << path;
  tbl_go(recno);
  std::string v = fld_str(fld_ref(field));
  tbl_close();
  while (!v.empty() && v.back() == ' ') v.pop_back();
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}

inline int32_t count_of(const std::string& path) {
  EXPECT_GE(tbl_open(path), 0) << path;
  int32_t n = tbl_reccount();
  tbl_close();
  return n;
}

}  // namespace sample_test
