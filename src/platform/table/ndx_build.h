// Bulk building of a whole NDX file in memory, as INDEX ON and REINDEX do:
// leaves filled to M keys, interior levels built from the leaves' maxima.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/ndx_page.h"

namespace ndx {

struct HeaderFields {
  uint32_t root = 1;
  uint32_t next_free = 2;
  Geometry geometry;
  bool numeric = false;
  bool unique = false;
  std::string expression;
};

void encode_header(const HeaderFields& h, uint8_t* page);

// Builds every page of the file. `keys` holds count keys of K bytes, key i
// belonging to record i + 1. Returns the file bytes and sets h->root and
// h->next_free.
std::vector<uint8_t> build_index(const std::vector<uint8_t>& keys, int32_t count, HeaderFields* h);

}  // namespace ndx
