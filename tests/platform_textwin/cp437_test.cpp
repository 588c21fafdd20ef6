// Code page 437 against iconv, and the PC glyphs of the control range.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/textwin/cp437.h"

namespace {

// Writes the bytes to a file in the build directory and returns what iconv converts them to. If
// the pipe cannot be opened it returns an empty string, and the caller's assertion turns that into
// a failure.
std::string iconv_of(const std::string& bytes) {
  const std::string in = std::string(TH_BINARY_DIR) + "/cp437_all.bin";
  std::ofstream(in, std::ios::binary) << bytes;
  FILE* p = popen(("iconv -f CP437 -t UTF-8 " + in).c_str(), "r");
  if (p == nullptr) return {};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(Cp437, GraphicRangeMatchesIconv) {
  if (std::system("iconv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv is not installed";
  std::string all;
  // Code 127 is left out here because its PC glyph is checked in the control-range test below.
  for (int c = 32; c < 256; ++c)
    if (c != 127) all += static_cast<char>(c);
  const std::string expected = iconv_of(all);
  ASSERT_FALSE(expected.empty());
  // Character by character, so that a difference names its code.
  size_t at = 0;
  for (char ch : all) {
    const auto c = static_cast<unsigned char>(ch);
    const std::string mine = cp437_to_utf8(std::string(1, ch));
    // Each code is compared at the offset reached by adding up the lengths of the earlier
    // conversions, so one wrong length shifts every later comparison; the two checks after the
    // loop catch that too.
    EXPECT_EQ(expected.compare(at, mine.size(), mine), 0) << "code " << int(c);
    at += mine.size();
  }
  EXPECT_EQ(at, expected.size());
  EXPECT_EQ(cp437_to_utf8(all), expected);
}

TEST(Cp437, ControlRangeShowsThePcGlyphs) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  } cases[] = {{0, U' '},       {1, U'\u263A'},  {3, U'\u2665'},  {7, U'\u2022'},
               {13, U'\u266A'}, {16, U'\u25BA'}, {20, U'\u00B6'}, {24, U'\u2191'},
               {27, U'\u2190'}, {31, U'\u25BC'}, {127, U'\u2302'}};
  for (const Case& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, EveryCodeComesBack) {
  // Starts at 1 because code 0 shows as a blank, and a blank comes back as 32, not 0.
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(c))), c) << c;
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in code page 437
  std::string all;
  for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(all)), all);
}

TEST(Cp437, Utf8IntoCodePage) {
  EXPECT_EQ(utf8_to_cp437("Caf\xC3\xA9 \xE2\x94\x80"), "Caf\x82 \xC4");
  EXPECT_EQ(utf8_to_cp437("\xE2\x82\xAC"), "?");  // no such character
  EXPECT_EQ(utf8_to_cp437("a\xC3"), "a?");        // cut short
  // A byte that cannot start a UTF-8 sequence gives one '?', and decoding resumes at the next
  // byte.
  EXPECT_EQ(utf8_to_cp437("\xFF\x41"), "?A");     // not UTF-8 at all
  EXPECT_EQ(utf8_to_cp437("\t\n"), "\t\n");       // control characters stay
}

}  // namespace
