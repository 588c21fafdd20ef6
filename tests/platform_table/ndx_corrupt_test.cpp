// Damaged index files: a header that does not hold together is refused with
// the file's name and the reason; damage inside the tree ends a walk early and
// is named by check(). Nothing crashes or reads outside a buffer (ASan).
#include <gtest/gtest.h>

#include <functional>

#include "ndx_test_util.h"
#include "platform/dos/critical_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

constexpr size_t kEntry = 16;  // numeric keys
size_t page_at(uint32_t page) { return static_cast<size_t>(page) * 512; }
uint32_t root_of(const Bytes& b) { return get32(b, 0); }
// Child pointer of slot i of an interior page.
size_t child_slot(uint32_t page, size_t i) { return page_at(page) + 4 + i * kEntry; }
// The first leaf: follow child 0 down from the root.
uint32_t first_leaf(const Bytes& b) {
  uint32_t p = root_of(b);
  while (get32(b, child_slot(p, 0)) != 0) p = get32(b, child_slot(p, 0));
  return p;
}

struct CorruptCase {
  const char* what;
  std::function<void(Bytes&)> damage;
  const char* refused;  // part of open()'s message, or nullptr when open() accepts the header
};

class NdxCorrupt : public ndx_test::ScratchDir {};

TEST_F(NdxCorrupt, DamagedFilesAreRefusedOrEndTheWalk) {
  ndx_test::MemTable table;
  table.add_field("N", 'N', 10);
  table.add_field("C", 'C', 10);
  for (int i = 1; i <= 2000; ++i)
    table.add({std::string(10 - std::to_string(i).size(), ' ') + std::to_string(i), ""});
  std::string error;
  const std::string good_name = path("GOOD.NDX");
  ASSERT_NE(NdxFile::create(good_name, "N", false, table.fields, table.count(), table.source(), &error),
            nullptr)
      << error;
  const Bytes good = ndx_test::read_file(good_name);

  const CorruptCase cases[] = {
      {"short file", [](Bytes& b) { b.resize(100); }, "shorter than an index header"},
      {"root page 0", [](Bytes& b) { put32(b, 0, 0); }, "root page 0"},
      {"root beyond the file", [](Bytes& b) { put32(b, 0, 5000); }, "root page 5000"},
      {"page count beyond the file", [](Bytes& b) { put32(b, 4, get32(b, 4) + 3); }, "page count"},
      {"file cut short", [](Bytes& b) { b.resize(b.size() - 1024); }, "page count"},
      {"key length 0", [](Bytes& b) { put16(b, 12, 0); }, "key length 0"},
      {"key length 101", [](Bytes& b) { put16(b, 12, 101); }, "key length 101"},
      {"entry size", [](Bytes& b) { put16(b, 18, 18); }, "entry size 18"},
      {"keys per page", [](Bytes& b) { put16(b, 14, 40); }, "keys per page 40"},
      {"key type", [](Bytes& b) { put16(b, 16, 7); }, "key type 7"},
      {"numeric key of 10 bytes",
       [](Bytes& b) {
         put16(b, 12, 10);
         put16(b, 18, 20);
         put16(b, 14, 25);
       },
       "numeric key must be 8 bytes"},
      {"unknown field", [](Bytes& b) { std::memcpy(&b[24], "nosuch\0", 7); }, "unknown field NOSUCH"},
      {"character expression on a numeric key", [](Bytes& b) { std::memcpy(&b[24], "str(n,8)", 9); },
       "does not give the stored key"},
      {"expression without terminator", [](Bytes& b) { std::memset(&b[24], 'n', 488); }, "unknown field"},
      {"root child outside the file", [](Bytes& b) { put32(b, child_slot(root_of(b), 1), 9999); }, nullptr},
      {"root child 0 in a later slot", [](Bytes& b) { put32(b, child_slot(root_of(b), 1), 0); }, nullptr},
      {"loop back to the root", [](Bytes& b) { put32(b, child_slot(root_of(b), 1), root_of(b)); }, nullptr},
      {"root's children share a page",
       [](Bytes& b) { put32(b, child_slot(root_of(b), 1), get32(b, child_slot(root_of(b), 0))); }, nullptr},
      {"leaf count above M", [](Bytes& b) { put32(b, page_at(first_leaf(b) + 3), 200); }, nullptr},
      {"interior count above M", [](Bytes& b) { put32(b, page_at(root_of(b)), 0xFFFFFFFFu); }, nullptr},
      {"keys out of order", [](Bytes& b) { std::memset(&b[page_at(first_leaf(b) + 5) + 12], 0x7f, 8); },
       nullptr},
      {"leaf emptied", [](Bytes& b) { put32(b, page_at(first_leaf(b) + 7), 0); }, nullptr},
  };
  int serial = 0;
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    c.damage(bytes);
    std::string name = path("BAD" + std::to_string(serial++) + ".NDX");
    ndx_test::write_file(name, bytes);
    auto ndx = NdxFile::open(name, table.fields, &error);
    if (c.refused) {
      EXPECT_EQ(ndx, nullptr);
      EXPECT_NE(error.find(name), std::string::npos) << error;
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      continue;
    }
    ASSERT_NE(ndx, nullptr) << error;
    EXPECT_NE(ndx->check(), "");
    // The walk gives record numbers in ascending order (the keys are the
    // numbers), never a repeat, and stops short of a full, sound walk.
    for (bool forward : {true, false}) {
      std::vector<int32_t> seen = forward ? ndx_test::walk_forward(*ndx) : ndx_test::walk_backward(*ndx);
      if (!forward) std::reverse(seen.begin(), seen.end());
      EXPECT_LT(seen.size(), 2000u) << (forward ? "forward" : "backward");
      for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]) << "at " << i;
    }
    // Changes on a damaged tree fail or succeed, but stay inside the file's pages.
    for (int32_t r : {1, 1000, 2000}) {
      ndx->remove(table.record(r), r, &error);
      ndx->insert(table.record(r), r, &error);
    }
    ndx->check();
  }
}

}  // namespace

namespace {

TEST_F(NdxCorrupt, MissingFilesAndDrivesThatAreNotReadyAreReported) {
  ndx_test::MemTable table;
  table.add_field("C", 'C', 10);
  table.add({"x"});
  std::string error;
  EXPECT_EQ(NdxFile::open(path("NONE.NDX"), table.fields, &error), nullptr);
  EXPECT_NE(error.find("NONE.NDX: cannot open"), std::string::npos) << error;

  // No dosdevices/q: entry beside the test: drive Q is not ready, as DOS says it.
  critical_error = CriticalErrorState{};
  EXPECT_EQ(NdxFile::create("Q:NEW.NDX", "C", false, table.fields, 1, table.source(), &error), nullptr);
  EXPECT_NE(error.find("Q:NEW.NDX"), std::string::npos) << error;
  EXPECT_TRUE(critical_error.pending);
  EXPECT_EQ(critical_error.error_code, kCritNotReady);
  critical_error = CriticalErrorState{};
}

}  // namespace
