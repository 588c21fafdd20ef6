// The collection of an edition directory as CSV: one line per card of the
// catalogued sets that the collector holds (every card with --all), then one
// line per line of the personal file.
//
// Columns: Source ("catalogue" or "personal"), Set, Card, Name, the five
// counts from Good to Mint, Copies and Value (dollars, two decimals). A card's
// number is the set's first card number plus its place in the set, counted
// through the set's segments; its name is composed as the program shows it;
// its value is the value of the copies held, each one-copy value rounded to a
// whole cent before it is multiplied by the count, as the set totals are kept.
// A personal line puts its quantity under its condition (under none when the
// condition is blank) and its stored value as it is; lines marked for
// deletion are left out, as the totals leave them out.
//
// Everything is read through the table layer and nothing is written: the
// export can run beside the program. Texts are turned from code page 437 into
// UTF-8.
#pragma once

#include <string>

struct Edition;

struct ExportOptions {
  const Edition* edition = nullptr;  // nullptr: the current edition
  bool all_cards = false;            // also the cards not held
};

// Builds the CSV of the edition whose files are in the current directory.
// Returns true with the text in *csv, or false with the reason in *error (a
// table missing or refused, a set pointing past its value or name table).
bool export_collection(const ExportOptions& options, std::string* csv, std::string* error);

// The heading line's fields, in column order.
const char* const* export_columns();
constexpr int kExportColumns = 11;
