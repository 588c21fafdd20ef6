// Any bytes as an .ndx file over a small fixed table: open it, walk it both
// ways, check it and change it. Nothing may crash or read outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/table/ndx_file.h"

namespace {

// N N(10), C C(10), D D(8): indexes keyed on "n", "c", "d" or expressions over them.
const FieldList kFields = {{"N", 'N', 10, 0, 1}, {"C", 'C', 10, 0, 11}, {"D", 'D', 8, 0, 21}};
const char* const kRecords[] = {
    "       123gretzky   19970909",
    "        -5Orr       20000101",
    "          Howe              ",
    "    999999Lemieux   18991231",
};
constexpr int32_t kCount = 4;

std::vector<uint8_t> with_flag(int32_t recno) {
  std::string r = std::string(" ") + kRecords[recno - 1];
  return std::vector<uint8_t>(r.begin(), r.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_ndx_" + std::to_string(getpid()) + ".NDX";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::string error;
  auto ndx = NdxFile::open(path, kFields, &error);
  if (!ndx) return 0;
  int steps = 0;
  for (int32_t r = ndx->first(); r != 0 && steps < 100000; r = ndx->next()) ++steps;
  for (int32_t r = ndx->last(); r != 0 && steps < 200000; r = ndx->prev()) ++steps;
  ndx->check();
  std::vector<std::vector<uint8_t>> recs;
  for (int32_t r = 1; r <= kCount; ++r) recs.push_back(with_flag(r));
  for (int32_t r = 1; r <= kCount; ++r) {
    ndx->seek_entry(recs[static_cast<size_t>(r - 1)].data(), r);
    ndx->next();
    ndx->remove(recs[static_cast<size_t>(r - 1)].data(), r, &error);
    ndx->insert(recs[static_cast<size_t>(r - 1)].data(), r, &error);
    ndx->prev();
  }
  ndx->check();
  return 0;
}
