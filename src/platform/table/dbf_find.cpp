// Finding the records of a run whose numeric field holds one of a few whole
// numbers (a player's cards among every card of the edition), told from the
// field's bytes where the text is the usual one, so that a walk over a large
// table parses almost nothing.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/table/dbf_number.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

constexpr int kMaxWanted = 4;
// Up to nine digits, so that the text's number is the same whole number
// however it is later converted to 32 bits.
constexpr int kMaxDigits = 9;

// True when p[0..width) is a whole number as dBASE writes one: blanks, then
// digits without a leading zero (a lone 0 included), or only blanks (0).
// Such a text is the one way its number is written in this field, so two of
// them hold the same number exactly when their bytes agree.
bool usual_whole_number(const uint8_t* p, int width) {
  int i = 0;
  while (i < width && p[i] == ' ') ++i;
  if (i == width) return true;
  if (width - i > kMaxDigits || (p[i] == '0' && i != width - 1)) return false;
  for (; i < width; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// usual_whole_number for a field of `width` (1 to 8) characters loaded into
// the low bytes of `w` (the first character lowest, the bytes past the field
// zero; `mask` covers the field's bytes).
bool usual_whole_word(uint64_t w, uint64_t mask, unsigned width) {
  // Unlike a number's reading, a NUL is not a blank here.
  const uint64_t other = (w ^ dbf_whole::kBlanks) & mask;  // a zero byte for each blank
  if (other == 0) return true;                             // only blanks
  // The leading blanks, and the bytes past the field, become zero digits;
  // every byte must then be a digit.
  const unsigned lead = static_cast<unsigned>(std::countr_zero(other)) & ~7u;
  const uint64_t d = w | (dbf_whole::kZeros & (((uint64_t{1} << lead) - 1) | ~mask));
  if (!dbf_whole::eight_digits(d)) return false;
  // The first digit is not a zero unless it is the last.
  return ((w >> lead) & 0xFF) != '0' || lead == 8 * (width - 1);
}

}  // namespace

int32_t tbl_find_numbers(int32_t first, int32_t count, int field, const int32_t* wanted, int nwanted,
                         int32_t* at) {
  Table* t = dbf_selected();
  if (!t || first < 1 || count <= 0) return 0;
  if (field < 0 || static_cast<size_t>(field) >= t->fields.size() || nwanted > kMaxWanted) {
    dbf_report(*t, "search of an unknown field");
    return -1;
  }
  const FieldInfo& f = t->fields[static_cast<size_t>(field)];
  const auto width = static_cast<size_t>(f.width);
  const auto len = static_cast<size_t>(t->rec_len);
  const auto offset = static_cast<size_t>(f.offset);
  // The usual text of each number sought, right-aligned in the field, and
  // the same as a word where the field is eight characters or fewer.
  std::string texts[kMaxWanted];
  uint64_t words[kMaxWanted] = {};
  int ntexts = 0;
  for (int i = 0; i < nwanted; ++i) {
    const std::string digits = std::to_string(wanted[i]);
    if (wanted[i] < 1 || digits.size() > width) continue;
    texts[ntexts] = std::string(width - digits.size(), ' ') + digits;
    if (width <= 8) std::memcpy(&words[ntexts], texts[ntexts].data(), width);
    ++ntexts;
  }
  const bool by_word = std::endian::native == std::endian::little && width >= 1 && width <= 8;
  const uint64_t mask = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + count - 1, t->count));
  int32_t found = 0;
  for (int32_t r = first; r <= last;) {
    const uint8_t* rec = dbf_read_record(*t, r);
    if (!rec) return -1;
    // The records the read-ahead block holds from r on, read in place.
    const int32_t held = t->block_n > 0 && r >= t->block_first ? t->block_first + t->block_n - r : 1;
    const int32_t n = std::min(held, last - r + 1);
    const size_t bytes = static_cast<size_t>(held) * len;
    for (int32_t i = 0; i < n; ++i) {
      const size_t from = static_cast<size_t>(i) * len + offset;
      const uint8_t* p = rec + from;
      bool maybe;
      if (by_word) {
        uint64_t w = 0;
        if (bytes - from >= 8)
          std::memcpy(&w, p, 8);
        else
          std::memcpy(&w, p, width);  // the block's last record: no byte past it
        w &= mask;
        maybe = !usual_whole_word(w, mask, static_cast<unsigned>(width));
        for (int k = 0; k < ntexts && !maybe; ++k) maybe = w == words[k];
      } else {
        maybe = !usual_whole_number(p, f.width);
        for (int k = 0; k < ntexts && !maybe; ++k) maybe = std::memcmp(p, texts[k].data(), width) == 0;
      }
      // Without a branch on which: nearly every record is passed over.
      at[found] = r + i - first;
      found += maybe ? 1 : 0;
    }
    r += n;
  }
  return found;
}
