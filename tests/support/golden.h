// Golden files: bytes a test produced, compared with a copy checked in under
// tests/. Run with TH_UPDATE_GOLDEN=1 to write the copies from what the tests
// produce (then read the diff before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The checked-in copy `name`, a path under tests/ ("reports/golden/summary_card_type.txt").
inline std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(TH_SOURCE_DIR) / "tests" / name;
}

inline void expect_golden(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = golden_path(name);
  const char* update = std::getenv("TH_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") std::ofstream(path, std::ios::binary) << bytes;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "TH_UPDATE_GOLDEN=1 writes " << path;
  const std::string golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, golden) << name;
}
