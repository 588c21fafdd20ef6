// Verifies that a program directory holds an edition the program can rely on.
//
// Everything is read back through the table layer, the way the program reads
// it: segments inside their value and quantity tables, set sizes below
// MAXCARDS, name numbers inside their name tables, display names within 28
// characters, the player table's order and ranges, the stars, the three
// catalogue index orders, and every stored total against the totals
// recomputed from the quantity and value tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editions/edition.h"

struct CheckOptions {
  // Path of Perl XBase's index_dump, to confirm the index orders with a reader
  // that is not ours; empty skips that step.
  std::string index_dump;
};

struct CheckResult {
  std::vector<std::string> problems;  // one line each, naming the file and record
  int sets = 0;                       // catalogue records
  int64_t cards = 0;                  // cards of the regular sets
  int players = 0;                    // name records before the first that is not a player
  int64_t owned_cards = 0;            // sum of the stored TOTALCARDS
  bool ok() const { return problems.empty(); }
};

CheckResult check_edition(const std::string& dir, const Edition& ed, const CheckOptions& options = {});

// The name the program composes for a card from a name record's fields as read
// (blank-padded): the SCARDNO prefix unless blank or starting with "X", first
// name, last name, single blanks, trailing blanks removed.
std::string compose_display_name(const std::string& scardno, const std::string& first,
                                 const std::string& last);
