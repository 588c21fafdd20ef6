// Code page 437 and Unicode.
//
// Codes 32..126 are ASCII and 128..255 follow the IBM table (the same as
// iconv's CP437). The control range 1..31 and 127 would be control characters
// there; on screen the PC showed glyphs for them, so this table does too.
#include "platform/textwin/cp437.h"

namespace {
// Indexed directly by the code, so only codes 0..31 read it; cp437_to_unicode guards the index.
const char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0..
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8..
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16..
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24..
};
// Indexed by code minus 128, so code 200 reads entry 72.
const char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128..
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136..
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144..
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152..
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160..
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168..
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176..
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184..
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192..
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200..
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208..
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216..
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224..
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232..
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240..
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248..
};
constexpr char32_t kHouse = 0x2302;  // code 127
}  // namespace

// The checks run low range, then 127, then plain ASCII, then the high table, so every uint8_t
// value takes exactly one branch and no index leaves its table.
char32_t cp437_to_unicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return kHouse;
  if (code < 128) return code;
  return kHigh[code - 128];
}

// Printable ASCII returns at once; 0 is answered apart because the search below starts at 1.
int cp437_from_unicode(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<int>(ch);
  if (ch == 0) return 0;
  // A linear search through cp437_to_unicode, up to 255 lookups a call; the lowest code that shows
  // the character wins.
  for (int i = 1; i < 256; ++i)
    if (cp437_to_unicode(static_cast<uint8_t>(i)) == ch) return i;
  return -1;
}

namespace {
// The byte count follows the value's size: kHouse (0x2302) is at least 0x800 and below 0x10000, so
// it takes three bytes, 0xE2 0x8C 0x82.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

// Reserving the input size is a lower bound: every table value is below 0x10000, so each byte
// grows to one to three bytes.
std::string cp437_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) put_utf8(out, cp437_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string utf8_to_cp437(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 110xxxxx two, 1110xxxx three, 11110xxx four; a stray
    // continuation byte or anything else gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut short by the end of the text fails here rather than reading past it.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= text.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cont & 0x3F);
    }
    // A bad byte gives one '?' and the scan moves on a single byte, so each following continuation
    // byte also becomes '?'.
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<size_t>(len);
    // ASCII control characters pass as they are; only the glyphs map back.
    const int code = c < 32 ? static_cast<int>(c) : cp437_from_unicode(c);
    // Characters with no code (-1) become '?'.
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}
