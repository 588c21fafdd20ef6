// The program's settings and shared state: the configuration in memory, the
// current work file and the card table of the set being worked on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The current card set as the edition configuration describes it: the copy of
// a catalogue record under the configuration's field names. Segment k of the
// set is VALFILE[k], BEG_NO[k], BEG_CARDS[k], NO_CARDS[k] (k = 0..2).
struct WorkFile {
  std::string FILENAME;  // trailing blanks removed
  int16_t FIRSTCARD = 1;
  std::string VALFILE[3];  // value-file letters as stored
  double BEG_NO[3] = {0, 0, 0};
  double BEG_CARDS[3] = {0, 0, 0};
  double NO_CARDS[3] = {0, 0, 0};
};

// Every configuration value in memory. Texts are held as the tables store
// them, blank padding included, unless noted.
struct Settings : WorkFile {
  // From the user configuration TALHND.CFG, shared by all editions.
  std::string PRINTER;  // LPT1..LPT3, COM1..COM3, FILE or SCRN
  std::string DATADIR;  // the data drive letter
  float FSDOLLARS = 0;
  std::string PRTFILE;
  std::string FF;  // "Y": form feed after a printed report
  // From the edition configuration.
  int16_t PCTVAL = 0;
  double CARDSSIZE = 0;
  int16_t CARDCSIZE = 0;
  int16_t MAXCARDS = 0;
  int16_t YEAR = 0;
  int16_t SORTORDER = 1;
  int16_t PERSORT = 1;
  // " SET" while the work file is the complete-sets entry, else "CARD".
  std::string item_noun = "CARD";

  // The data drive letter (DATADIR's first character).
  char data_drive() const { return DATADIR.empty() ? 'C' : DATADIR[0]; }
};

extern Settings settings;

// One card of the current set in memory.
constexpr int kConditions = 5;
struct CardEntry {
  int32_t base_value = 0;            // cents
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

// The quantity table just opened and its five count fields (good .. mint),
// stored by whoever opens a quantity table and read by the upkeep that pads it.
struct QuantitySlots {
  int table = -1;
  int field[5] = {-1, -1, -1, -1, -1};
};
extern QuantitySlots quantity_slots;

// The work file's value-file letter of segment 1 names the complete-sets entry
// when it equals "C" over its own length (so an empty letter does too).
std::string item_noun_for(const std::string& valfile1);

// A number read from a table as the program holds whole numbers: truncated
// toward zero, then kept in 16 bits.
int16_t to_int16(double value);
// Truncated toward zero and held within 32 bits (record numbers, card
// counts); values beyond that range, and NaN, stop at its ends.
inline int32_t to_int32(double value) {
  // The conversion itself cuts the fraction towards zero; only the range is
  // checked first (NaN reads as the lowest value).
  if (!(value > -2147483649.0)) return INT32_MIN;
  if (value >= 2147483648.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}
// A copy count as the card table holds it: truncated, within -128..127.
int8_t to_count(double value);
