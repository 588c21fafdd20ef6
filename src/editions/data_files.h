// Every file an edition opens, creates or rewrites: how its name is formed and
// the fields of each table.
//
// A name comes in two forms. The plain form is the bare name, which addresses
// the program directory once start-up has made it current. The data-drive form
// puts the data drive's letter and a colon in front ("C:HKCARDS.DBF"); each use
// of a file fixes which form it takes. Names default to the edition this build
// is for; the sample generator passes another edition explicitly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editions/edition.h"
#include "platform/table/table.h"

// ---- names ----------------------------------------------------------------

// The data-drive form of a plain name: drive letter, colon, name.
std::string on_data_drive(char drive, std::string_view plain_name);

// Shared by all editions.
std::string user_config_name();        // TALHND.CFG
std::string control_program_name();    // TALHND.EXE
std::string scratch_name(char drive);  // FBTEMP.DBF on the data drive

std::string program_file_name(const Edition& ed = current_edition());    // TALHNDH.EXE
std::string edition_config_name(const Edition& ed = current_edition());  // TALHNDH.CFG

// The set catalogue with the per-set totals.
std::string catalog_name(const Edition& ed = current_edition());              // TALHNDH.TOT
std::string catalog_name(char drive, const Edition& ed = current_edition());  // C:TALHNDH.TOT
// Its display-order index for a SORTORDER: 2 and 3 name their own, anything else order 1.
std::string catalog_index_name(int order, const Edition& ed = current_edition());

// Value tables: letter "1".."3" for the regular sets, "C" for the complete sets.
std::string value_file_name(char letter, const Edition& ed = current_edition());  // HKVAL1.DBF
std::string value_old_name(const Edition& ed = current_edition());                // HKVALC.OLD

// Quantity tables: the regular sets' or the complete sets'.
std::string quantity_name(bool complete_sets, const Edition& ed = current_edition());
std::string quantity_name(char drive, bool complete_sets, const Edition& ed = current_edition());
std::string quantity_old_name(const Edition& ed = current_edition());  // HKCARDC.OLD

std::string player_table_name(const Edition& ed = current_edition());    // HKPLAYER.DBF
std::string set_name_table_name(const Edition& ed = current_edition());  // HKSETS.DBF
std::string stars_table_name(const Edition& ed = current_edition());     // HKSTARS.DBF

std::string personal_name(const Edition& ed = current_edition());              // HPERSON.DBF
std::string personal_name(char drive, const Edition& ed = current_edition());  // C:HPERSON.DBF
// Order 1 by year, type and number; order 2 by name (any other value gives 2).
std::string personal_index_name(int order, const Edition& ed = current_edition());
std::string personal_totals_name(const Edition& ed = current_edition());  // HPERSON.TOT
std::string personal_totals_name(char drive, const Edition& ed = current_edition());

// Every table and index of the edition and the shared configuration, in
// plain form: the files the program may rewrite, or find a rewrite's leftover beside.
std::vector<std::string> table_and_index_names(const Edition& ed = current_edition());

// ---- index keys -----------------------------------------------------------

// Key of a catalogue index: 1 set year newest first, 2 oldest first, 3 card
// type (maker). Other orders give order 1's key, as the index names do.
const std::string& catalog_index_key(int order);
// Key of a personal-file index: 1 year/type/number, anything else name first.
const std::string& personal_index_key(int order);

// ---- layouts --------------------------------------------------------------

// Where the format leaves a width open it is chosen so that realistic values
// always fit: totals of a whole collection, record numbers of a catalogue
// scaled a hundredfold for benchmarks.
const std::vector<FieldSpec>& user_config_fields();
const std::vector<FieldSpec>& edition_config_fields();
// The fields the program reads and writes, then SETYEAR and MAKER, which only
// the shipped display-order indexes use.
const std::vector<FieldSpec>& set_catalog_fields();
// The complete sets' value table also carries OLDPLAYER.
const std::vector<FieldSpec>& value_file_fields(bool complete_sets);
const std::vector<FieldSpec>& quantity_file_fields();
const std::vector<FieldSpec>& player_table_fields();
const std::vector<FieldSpec>& set_name_table_fields();
const std::vector<FieldSpec>& stars_table_fields();
const std::vector<FieldSpec>& personal_file_fields();
const std::vector<FieldSpec>& personal_totals_fields();
const std::vector<FieldSpec>& scratch_fields();

// The fields the program reads or writes in the table `name` (plain or
// data-drive form, any letter case): a table without one of them is refused
// on opening. Empty for a file that is none of the edition's tables. Fields
// that only the shipped indexes use (the catalogue's SETYEAR and MAKER) and
// those the program never looks at (the set name table's beyond the name) are
// not needed.
std::vector<std::string> fields_needed(std::string_view name, const Edition& ed = current_edition());

// Widths the generator and the checker share.
constexpr int kSetNameWidth = 34;       // catalogue FILENAME
constexpr int kWorkFileNameWidth = 37;  // configuration FILENAME
constexpr int kDisplayNameLimit = 28;   // a card's composed name
