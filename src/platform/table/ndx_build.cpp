#include "platform/table/ndx_build.h"

#include <algorithm>
#include <numeric>

namespace ndx {

void encode_header(const HeaderFields& h, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  put32(page + 0, h.root);
  put32(page + 4, h.next_free);
  put16(page + 12, static_cast<uint16_t>(h.geometry.key_length));
  put16(page + 14, static_cast<uint16_t>(h.geometry.max_keys));
  put16(page + 16, h.numeric ? 1 : 0);
  put16(page + 18, static_cast<uint16_t>(h.geometry.entry));
  page[23] = h.unique ? 1 : 0;
  size_t n = std::min(h.expression.size(), static_cast<size_t>(kPageSize - kExpressionOffset - 1));
  std::memcpy(page + kExpressionOffset, h.expression.data(), n);
}

namespace {

// One finished page of a level: its number and the largest key beneath it.
struct Built {
  uint32_t page;
  const uint8_t* max_key;
};

// Sizes of the groups a level of `total` items is cut into, `per_group` at
// most in each. An interior page needs two children at least, so a lone item
// left over at the end takes one from the group before it.
std::vector<size_t> group_sizes(size_t total, size_t per_group, bool interior) {
  std::vector<size_t> sizes;
  for (size_t done = 0; done < total; done += per_group) sizes.push_back(std::min(per_group, total - done));
  if (interior && sizes.size() > 1 && sizes.back() == 1) {
    --sizes[sizes.size() - 2];
    ++sizes.back();
  }
  return sizes;
}

}  // namespace

std::vector<uint8_t> build_index(const std::vector<uint8_t>& keys, int32_t count, HeaderFields* h) {
  const Geometry& g = h->geometry;
  const size_t k = static_cast<size_t>(g.key_length);
  KeyOrder order{h->numeric, g.key_length};
  auto key_of = [&](uint32_t i) { return keys.data() + i * k; };

  std::vector<uint32_t> sorted(static_cast<size_t>(std::max(count, 0)));
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
    int c = order.compare(key_of(a), key_of(b));
    return c != 0 ? c < 0 : a < b;
  });
  if (h->unique) {
    // Only the first record (lowest number) with a key is indexed.
    auto last = std::unique(sorted.begin(), sorted.end(),
                            [&](uint32_t a, uint32_t b) { return order.compare(key_of(a), key_of(b)) == 0; });
    sorted.erase(last, sorted.end());
  }

  std::vector<uint8_t> file(kPageSize, 0);
  uint32_t next_page = 1;
  auto new_page = [&]() {
    file.resize(file.size() + kPageSize, 0);
    return next_page++;
  };

  std::vector<Built> level;
  size_t at = 0;
  for (size_t size : group_sizes(sorted.size(), static_cast<size_t>(g.max_keys), false)) {
    Node leaf;
    for (size_t i = 0; i < size; ++i, ++at) {
      leaf.keys.emplace_back(reinterpret_cast<const char*>(key_of(sorted[at])), k);
      leaf.recnos.push_back(sorted[at] + 1);
    }
    uint32_t page = new_page();
    encode_page(leaf, g, file.data() + static_cast<size_t>(page) * kPageSize);
    level.push_back({page, key_of(sorted[at - 1])});
  }
  if (level.empty()) level.push_back({new_page(), nullptr});  // the empty leaf of an empty index

  while (level.size() > 1) {
    std::vector<Built> upper;
    size_t from = 0;
    for (size_t size : group_sizes(level.size(), static_cast<size_t>(g.max_keys) + 1, true)) {
      Node node;
      node.leaf = false;
      for (size_t i = 0; i < size; ++i) {
        node.children.push_back(level[from + i].page);
        if (i + 1 < size) node.keys.emplace_back(reinterpret_cast<const char*>(level[from + i].max_key), k);
      }
      uint32_t page = new_page();
      encode_page(node, g, file.data() + static_cast<size_t>(page) * kPageSize);
      upper.push_back({page, level[from + size - 1].max_key});
      from += size;
    }
    level = std::move(upper);
  }

  h->root = level[0].page;
  h->next_free = next_page;
  encode_header(*h, file.data());
  return file;
}

}  // namespace ndx
