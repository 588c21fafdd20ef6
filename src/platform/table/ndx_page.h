// The byte layout of NDX header and tree pages, and the ordering of keys.
// Shared by the index itself, its bulk builder and its structural check.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ndx {

constexpr int kPageSize = 512;
constexpr int kMaxKeyLength = 100;
constexpr int kExpressionOffset = 24;
// Deeper than any real tree (even M = 4 over 2^31 records stays below 20);
// a descent that goes further is following a loop.
constexpr int kMaxDepth = 40;

using Page = std::vector<uint8_t>;

inline uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The entry size for a key length: K + 8 rounded up to a multiple of 4.
inline int entry_size(int key_length) { return (key_length + 8 + 3) / 4 * 4; }
// Keys per page; leaves room for the extra child pointer of interior pages.
inline int keys_per_page(int entry) { return (kPageSize - 4) / entry; }

double key_number(const uint8_t* key);

// Orders keys as dBASE does: character keys byte by byte, numeric keys by value.
struct KeyOrder {
  bool numeric = false;
  int length = 0;
  int compare(const uint8_t* a, const uint8_t* b) const;
  int compare(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb) const {
    int c = compare(a, b);
    if (c != 0) return c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
  }
};

// One tree page in memory. A leaf holds `keys` and `recnos`; an interior page
// holds n keys and n + 1 `children`, key i being the largest key under child i.
struct Node {
  bool leaf = true;
  std::vector<std::string> keys;   // each exactly K bytes
  std::vector<uint32_t> recnos;    // leaves only
  std::vector<uint32_t> children;  // interior only: keys.size() + 1

  const uint8_t* key(size_t i) const { return reinterpret_cast<const uint8_t*>(keys[i].data()); }
  size_t count() const { return keys.size(); }
};

struct Geometry {
  int key_length = 0;
  int entry = 0;
  int max_keys = 0;
};

// Reads a tree page. False when its count is beyond M or an interior page
// names a child outside [1, page_count); the unused slots are never looked at.
bool decode_page(const uint8_t* page, const Geometry& g, uint32_t page_count, Node* out, std::string* why);
// Writes a node into a fresh 512-byte page (unused bytes zero).
void encode_page(const Node& node, const Geometry& g, uint8_t* page);

}  // namespace ndx
