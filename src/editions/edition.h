// The constants that make one program out of the shared code: each sport's
// edition differs only in these names, its number and its colour.
#pragma once

#include <span>

struct Edition {
  int number;                  // 1 baseball, 2 football, 3 hockey, 4 basketball
  const char* program_name;    // "TALHNDH": .EXE, .CFG, .TOT and the catalogue indexes
  int edition_colour;          // PC colour number mixed into border and highlight colours
  const char* value_stem;      // "HKVAL" + value-file letter + ".DBF"
  const char* quantity_stem;   // "HKCARD" + "S" or "C" + ".DBF"
  const char* player_table;    // names the regular cards carry
  const char* set_name_table;  // names of the complete sets
  const char* stars_table;     // rising and falling stars
  const char* personal_stem;   // "HPERSON": .DBF, .TOT and the indexes 1 and 2
  int value_tables;            // regular value tables "1".."value_tables"
  const char* sport;           // for titles and messages
};

// Every edition, in edition-number order.
std::span<const Edition> all_editions();

// The edition of that number, nullptr when there is none.
const Edition* find_edition(int number);

// The edition this program is. Each edition's program is built from the same
// sources with its own number compiled into its entry point, which selects it
// before anything else runs; until then (tests, tools) it is the default
// edition of the build (TH_EDITION, hockey).
const Edition& current_edition();
// Makes edition `number` the current one; an unknown number changes nothing.
void select_edition(int number);
