// What every import command works on: the edition directory (the current
// directory), its settings, its set catalogue, and the copies of the tables
// being changed, put in place together under a journal.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/set_record.h"
#include "editions/edition.h"
#include "platform/table/replace_journal.h"
#include "platform/table/table.h"

// One catalogue record as the import uses it.
// Values put into the selected table's record buffer by an import. A number
// too wide for its field (dBASE would store asterisks) or a field the table
// lacks turns `ok` false for good: the record must then not be written.
struct RecordFields {
  bool ok = true;
  void put(int field, double value) { ok = fld_replace(field, value) == 0 && ok; }
  void put(int field, std::string_view text) { ok = fld_replace(field, text) == 0 && ok; }
};

struct CatalogEntry {
  int32_t record = 0;  // record number in the catalogue
  std::string name;    // code page 437, trailing blanks removed
  int32_t first_card = 0;
  bool complete_sets = false;
  std::vector<SetSegment> segments;          // those in use
  int32_t cards = 0;                         // N
  int64_t total_value = 0, total_cards = 0;  // as stored on the data drive
};

// A card of a set: where its value and counts are.
struct CardPlace {
  char letter = '1';
  int32_t value_record = 0;
  int32_t quantity_record = 0;
};

struct ImportContext {
  const Edition* ed = nullptr;
  char drive = 'C';
  std::vector<CatalogEntry> sets;         // the data-drive catalogue, in record order
  std::map<std::string, size_t> by_name;  // set name -> index into sets (first record of that name)
  std::unique_ptr<ReplaceJournal> journal;
  std::vector<std::string> notes;  // what a dry run or a run reports
};

// Reads the configuration into the settings (as the program loads them at
// start) and makes room for the card table. false and the reason when the
// tables cannot be read.
bool load_program_settings(ImportContext& cx, std::string* why);

// Reads the data-drive catalogue; every set is checked as the program checks
// it before reading it. false and the reason (the first set refused).
bool load_catalog(ImportContext& cx, std::string* why);

// The place of card i (0-based through the segments) of a set.
CardPlace card_place(const CatalogEntry& set, int32_t i);

// The host path of a DOS name's copy for the change, made on first need.
// false and the reason when it cannot be made.
bool staged(ImportContext& cx, const std::string& dos_name, std::string* host, std::string* why);

// Opens a table (a staged copy's host path or a DOS name) and selects it;
// negative after the table layer has reported why.
int open_table(const std::string& name);

// The base values and counts of a set's cards, in card order, as the tables
// hold them (records past the quantity table's end read blank, as the program
// pads them).
struct SetCards {
  std::vector<int32_t> base;
  std::vector<std::array<int8_t, 5>> counts;
};
bool read_set_cards(ImportContext& cx, const CatalogEntry& set, SetCards* out, std::string* why);

// A set's totals as the program stores them: copies, and their value in cents
// with each one-copy value rounded to a whole cent first.
struct Totals {
  int64_t copies = 0, cents = 0;
};
Totals totals_of(const SetCards& cards);
std::string totals_text(const Totals& t);

// Numbers read as the program reads them: truncated toward zero.
int64_t whole_number(double value);
std::string trim_blanks(const std::string& s);
