// Money in exact integer arithmetic. Base values and stored totals are whole
// cents; a card's value in a condition is its base value times a factor given
// in hundredths. Rounding decisions are taken on exact values, never on binary
// floating point.
#pragma once

#include <cstdint>
#include <string>

// The five conditions in their fixed order, with their letters and factors.
constexpr int kGood = 0, kVeryGood = 1, kExcellent = 2, kNearMint = 3, kMint = 4;
constexpr char kConditionLetters[5] = {'G', 'V', 'E', 'N', 'M'};
constexpr int kConditionFactor[5] = {18, 71, 107, 209, 235};  // hundredths
// The quantity-table field of each condition.
extern const char* const kConditionFields[5];

// numerator / denominator rounded to a whole number, an exact half away from
// zero (upward for the amounts the program handles). denominator > 0.
int64_t round_half_up(int64_t numerator, int64_t denominator);

// The value of one copy of a card of base value `base_cents` in condition c,
// rounded to a whole cent.
int64_t one_copy_value(int64_t base_cents, int condition);

// Dollars with two decimals ("12.34", "-0.05") of numerator / denominator
// cents, rounded to a whole cent first.
std::string dollars_text(int64_t numerator, int64_t denominator = 1);

// Exact cents of a dollars-with-two-decimals amount as a table stores it
// ("   7.50"; a third decimal of 5 or more rounds the cent upward, so
// "1.005" is 101). Text that is not such a number is read through its double
// `fallback`, printed to six decimals and read the same way. Every reader of
// such an amount (the personal file, its totals, its report, the export)
// goes through this one conversion.
int64_t cents_of_text(const std::string& text, double fallback);
