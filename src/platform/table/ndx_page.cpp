/*
 * Converts between 512-byte NDX tree pages and in-memory Node values, and orders keys. A page
 * starts with its key count, then fixed-size entries from byte 4, each holding a child page at +0,
 * a record number at +4 and the key at +8. An interior page has one more child pointer after its
 * last entry.
 */
#include "platform/table/ndx_page.h"

#include <cmath>

namespace ndx {

// Reads the 8 key bytes as a little-endian double whatever the host byte order.
double key_number(const uint8_t* key) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(key[i]) << (8 * i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int KeyOrder::compare(const uint8_t* a, const uint8_t* b) const {
  if (!numeric) {
    int c = std::memcmp(a, b, static_cast<size_t>(length));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  double x = key_number(a), y = key_number(b);
  // A foreign file may hold NaN bytes; they sort after every number so the
  // order stays total and a walk over such keys still ends.
  bool xn = std::isnan(x), yn = std::isnan(y);
  if (xn || yn) return xn == yn ? 0 : xn ? 1 : -1;
  return x < y ? -1 : x > y ? 1 : 0;
}

bool decode_page(const uint8_t* page, const Geometry& g, uint32_t page_count, Node* out, std::string* why) {
  uint32_t n = get32(page);
  // Checking the count first keeps the loops inside the page. For example, key length 10 gives
  // entry 20 and at most 25 keys, so the last child pointer ends at byte 508.
  if (n > static_cast<uint32_t>(g.max_keys)) {
    *why = "page holds " + std::to_string(n) + " keys, more than " + std::to_string(g.max_keys);
    return false;
  }
  const size_t k = static_cast<size_t>(g.key_length);
  const size_t e = static_cast<size_t>(g.entry);
  out->keys.clear();
  out->recnos.clear();
  out->children.clear();
  // A leaf is a page whose first child pointer is zero.
  out->leaf = get32(page + 4) == 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* slot = page + 4 + i * e;
    out->keys.emplace_back(reinterpret_cast<const char*>(slot + 8), k);
    if (out->leaf) out->recnos.push_back(get32(slot + 4));
  }
  if (out->leaf) return true;
  // Reads n + 1 child pointers, the last one sitting in the slot after the final key.
  for (size_t i = 0; i <= n; ++i) {
    uint32_t child = get32(page + 4 + i * e);
    if (child == 0 || child >= page_count) {
      *why = "child page " + std::to_string(child) + " is outside the file";
      return false;
    }
    out->children.push_back(child);
  }
  return true;
}

void encode_page(const Node& node, const Geometry& g, uint8_t* page) {
  // Zeroing leaves every leaf slot's child pointer at 0, which is what decode_page reads as a
  // leaf, an empty leaf included.
  std::memset(page, 0, kPageSize);
  const size_t e = static_cast<size_t>(g.entry);
  put32(page, static_cast<uint32_t>(node.count()));
  for (size_t i = 0; i < node.count(); ++i) {
    uint8_t* slot = page + 4 + i * e;
    if (node.leaf)
      put32(slot + 4, node.recnos[i]);
    else
      put32(slot, node.children[i]);
    std::memcpy(slot + 8, node.keys[i].data(), static_cast<size_t>(g.key_length));
  }
  if (!node.leaf) put32(page + 4 + node.count() * e, node.children[node.count()]);
}

}  // namespace ndx
