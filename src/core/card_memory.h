// The card table: the current set's cards in memory for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One card of the current set in memory.
constexpr int kConditions = 5;
struct CardEntry {
  int32_t base_value = 0;             // cents
  int8_t quantity[kConditions] = {};  // good, very good, excellent, near mint, mint
  char display_name[29] = {};         // at most 28 characters
};

// MAXCARDS entries for the whole run; entry 0 is scratch space, entries 1..N
// hold the current set.
struct CardTable {
  std::unique_ptr<CardEntry[]> entries;
  int size = 0;
  CardEntry& operator[](int i) { return entries[static_cast<std::size_t>(i)]; }
};
extern CardTable card_table;
