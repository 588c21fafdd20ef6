/*
 * Forms every file name an edition uses by joining the stems in its Edition record with fixed
 * suffixes, and defines each table's field layout as a function-local static vector built on first
 * call and returned by reference. A name is made in plain form; on_data_drive turns it into the
 * data-drive form. fields_needed connects the names and the layouts: it reduces whatever name it
 * is given to a bare upper-case file name, compares that with each name formed here for the
 * edition, and returns that table's required field names, so that it matches the name in either
 * form and in any letter case.
 */
#include "editions/data_files.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// Joins stem and suffix with no separator, so "HKVAL" and "1.DBF" give "HKVAL1.DBF".
std::string with(const char* stem, std::string_view suffix) {
  std::string name(stem);
  name += suffix;
  return name;
}

// Keeps the fields' order and drops every field whose name appears in left_out; for the
// catalogue's 19 fields, leaving out SETYEAR and MAKER returns 17 names.
std::vector<std::string> names_of(const std::vector<FieldSpec>& fields,
                                  std::initializer_list<std::string_view> left_out = {}) {
  std::vector<std::string> names;
  for (const FieldSpec& f : fields)
    if (std::find(left_out.begin(), left_out.end(), f.name) == left_out.end()) names.push_back(f.name);
  return names;
}

// The bare file name in capitals: no drive, no folder.
std::string bare_upper(std::string_view name) {
  // Cuts after the last colon, slash or backslash, so "C:HPERSON.DBF" becomes "HPERSON.DBF" and
  // "data/hperson.dbf" becomes "hperson.dbf" before the upper-casing; a name ending in a separator
  // comes out empty.
  const std::size_t cut = name.find_last_of(":/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string out(name);
  // Passing the byte through unsigned char keeps bytes above 127 from reaching toupper as negative
  // values, which would be undefined.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Only a colon goes between drive and name: 'C' and "HKCARDS.DBF" give "C:HKCARDS.DBF".
std::string on_data_drive(char drive, std::string_view plain_name) {
  std::string name(1, drive);
  name += ':';
  name += plain_name;
  return name;
}

std::string user_config_name() { return "TALHND.CFG"; }
std::string control_program_name() { return "TALHND.EXE"; }
// The scratch table is formed only in data-drive form; table_and_index_names and fields_needed
// strip the drive back off to reach "FBTEMP.DBF".
std::string scratch_name(char drive) { return on_data_drive(drive, "FBTEMP.DBF"); }

std::string program_file_name(const Edition& ed) { return with(ed.program_name, ".EXE"); }
std::string edition_config_name(const Edition& ed) { return with(ed.program_name, ".CFG"); }

std::string catalog_name(const Edition& ed) { return with(ed.program_name, ".TOT"); }
std::string catalog_name(char drive, const Edition& ed) { return on_data_drive(drive, catalog_name(ed)); }
std::string catalog_index_name(int order, const Edition& ed) {
  // Orders 2 and 3 choose their own suffix; any other value, 0 or negative included, falls to
  // "1.NDX", so order 5 for hockey gives "TALHNDH1.NDX".
  const char* suffix = order == 2 ? "2.NDX" : order == 3 ? "3.NDX" : "1.NDX";
  return with(ed.program_name, suffix);
}

std::string value_file_name(char letter, const Edition& ed) {
  // The letter becomes a one-character string: 'C' with "HKVAL" gives "HKVALC.DBF".
  return with(ed.value_stem, std::string(1, letter) + ".DBF");
}
std::string value_old_name(const Edition& ed) { return with(ed.value_stem, "C.OLD"); }

std::string quantity_name(bool complete_sets, const Edition& ed) {
  // True gives the complete sets' "C.DBF" and false the regular sets' "S.DBF", for example
  // "HKCARDC.DBF" and "HKCARDS.DBF".
  return with(ed.quantity_stem, complete_sets ? "C.DBF" : "S.DBF");
}
std::string quantity_name(char drive, bool complete_sets, const Edition& ed) {
  return on_data_drive(drive, quantity_name(complete_sets, ed));
}
std::string quantity_old_name(const Edition& ed) { return with(ed.quantity_stem, "C.OLD"); }

// These three return the edition's full file names with no suffix added, exactly as the edition
// table spells them.
std::string player_table_name(const Edition& ed) { return ed.player_table; }
std::string set_name_table_name(const Edition& ed) { return ed.set_name_table; }
std::string stars_table_name(const Edition& ed) { return ed.stars_table; }

std::string personal_name(const Edition& ed) { return with(ed.personal_stem, ".DBF"); }
std::string personal_name(char drive, const Edition& ed) { return on_data_drive(drive, personal_name(ed)); }
std::string personal_index_name(int order, const Edition& ed) {
  // Order 1 gives "1.NDX"; every other value gives "2.NDX".
  return with(ed.personal_stem, order == 1 ? "1.NDX" : "2.NDX");
}
std::string personal_totals_name(const Edition& ed) { return with(ed.personal_stem, ".TOT"); }
std::string personal_totals_name(char drive, const Edition& ed) {
  return on_data_drive(drive, personal_totals_name(ed));
}

std::vector<std::string> table_and_index_names(const Edition& ed) {
  // Thirteen single names come first, then 3 catalogue indexes, 2 personal indexes and 4 value
  // tables, 22 names in all; the value letters 1 to 3 and C are always listed, whatever
  // ed.value_tables says.
  std::vector<std::string> names = {
      user_config_name(),           edition_config_name(ed), catalog_name(ed),      value_old_name(ed),
      quantity_name(false, ed),     quantity_name(true, ed), quantity_old_name(ed), player_table_name(ed),
      set_name_table_name(ed),      stars_table_name(ed),    personal_name(ed),     personal_totals_name(ed),
      bare_upper(scratch_name('C'))};
  for (int order = 1; order <= 3; ++order) names.push_back(catalog_index_name(order, ed));
  for (int order = 1; order <= 2; ++order) names.push_back(personal_index_name(order, ed));
  for (char letter : {'1', '2', '3', 'C'}) names.push_back(value_file_name(letter, ed));
  return names;
}

const std::string& catalog_index_key(int order) {
  // NDX keys only ascend, so "newest first" ascends over 9999 - year. The name
  // after the year keeps sets of one year in a stable, readable order.
  static const std::string newest = "STR(9999-SETYEAR,4)+UPPER(FILENAME)";
  static const std::string oldest = "STR(SETYEAR,4)+UPPER(FILENAME)";
  static const std::string maker = "UPPER(MAKER)+STR(SETYEAR,4)+UPPER(FILENAME)";
  // Order 2 is oldest first and 3 is by maker; anything else falls to newest first, matching
  // catalog_index_name's fallback. Because the strings are static, the returned reference stays
  // valid for the whole run.
  return order == 2 ? oldest : order == 3 ? maker : newest;
}

const std::string& personal_index_key(int order) {
  static const std::string by_year = "STR(YEAR)+CARD_TYPE+STR(CARD_NO)";
  static const std::string by_name = "LNAME+FNAME+STR(YEAR)+CARD_TYPE+STR(CARD_NO)";
  // Order 1 sorts by year; any other order sorts by name first, the same fallback that
  // personal_index_name uses.
  return order == 1 ? by_year : by_name;
}

const std::vector<FieldSpec>& user_config_fields() {
  static const std::vector<FieldSpec> f = {
      {"PRINTER", 'C', 4}, {"DATADIR", 'C', 1}, {"FSDOLLARS", 'N', 5, 2}, {"PRTFILE", 'C', 8}, {"FF", 'C', 1},
  };
  return f;
}

const std::vector<FieldSpec>& edition_config_fields() {
  // The work file's FILENAME width is kWorkFileNameWidth (37), which the generator and the checker
  // share. The four fields VALFILE, BEG_NO, BEG_CARDS and NO_CARDS repeat for runs 1 to 3, except
  // FIRSTCARD, which sits only after VALFILE1.
  static const std::vector<FieldSpec> f = {
      {"FILENAME", 'C', kWorkFileNameWidth},
      {"VALFILE1", 'C', 1},
      {"FIRSTCARD", 'N', 5},
      {"BEG_NO1", 'N', 8},
      {"BEG_CARDS1", 'N', 8},
      {"NO_CARDS1", 'N', 5},
      {"VALFILE2", 'C', 1},
      {"BEG_NO2", 'N', 8},
      {"BEG_CARDS2", 'N', 8},
      {"NO_CARDS2", 'N', 5},
      {"VALFILE3", 'C', 1},
      {"BEG_NO3", 'N', 8},
      {"BEG_CARDS3", 'N', 8},
      {"NO_CARDS3", 'N', 5},
      {"PCTVAL", 'N', 3},
      {"CARDSSIZE", 'N', 8},
      {"CARDCSIZE", 'N', 5},
      {"MAXCARDS", 'N', 5},
      {"YEAR", 'N', 4},
      {"SORTORDER", 'N', 1},
      {"PERSORT", 'N', 1},
  };
  return f;
}

const std::vector<FieldSpec>& set_catalog_fields() {
  // FILENAME uses kSetNameWidth (34). SETYEAR and MAKER come last, and fields_needed leaves them
  // out.
  static const std::vector<FieldSpec> f = {
      {"FILENAME", 'C', kSetNameWidth},
      {"FIRSTCARD", 'N', 5},
      {"SETVALFIL1", 'C', 1},
      {"SETBEG1", 'N', 8},
      {"SETBEGCRD1", 'N', 8},
      {"SETNOCARD1", 'N', 5},
      {"SETVALFIL2", 'C', 1},
      {"SETBEG2", 'N', 8},
      {"SETBEGCRD2", 'N', 8},
      {"SETNOCARD2", 'N', 5},
      {"SETVALFIL3", 'C', 1},
      {"SETBEG3", 'N', 8},
      {"SETBEGCRD3", 'N', 8},
      {"SETNOCARD3", 'N', 5},
      {"TOTALVALUE", 'N', 12},
      {"TOTALCARDS", 'N', 8},
      {"PRINT", 'C', 1},
      {"SETYEAR", 'N', 4},
      {"MAKER", 'C', 15},
  };
  return f;
}

const std::vector<FieldSpec>& value_file_fields(bool complete_sets) {
  static const std::vector<FieldSpec> regular = {{"PLAYER", 'N', 5}, {"BASE", 'N', 8}};
  static const std::vector<FieldSpec> complete = {
      {"PLAYER", 'N', 5}, {"BASE", 'N', 8}, {"OLDPLAYER", 'N', 5}};
  return complete_sets ? complete : regular;
}

const std::vector<FieldSpec>& quantity_file_fields() {
  // Five condition counts, each one digit wide.
  static const std::vector<FieldSpec> f = {
      {"GOOD", 'N', 1}, {"VERY_GOOD", 'N', 1}, {"EXCELLENT", 'N', 1}, {"NEAR_MINT", 'N', 1}, {"MINT", 'N', 1},
  };
  return f;
}

const std::vector<FieldSpec>& player_table_fields() {
  static const std::vector<FieldSpec> f = {
      {"FNAME", 'C', 15}, {"LNAME", 'C', 20}, {"SCARDNO", 'C', 4}, {"DUP", 'C', 1},
      {"SET1", 'N', 5},   {"SET2", 'N', 5},   {"PRINT", 'C', 1},
  };
  return f;
}

// The complete sets' names use the player table's layout; only the name
// fields carry anything.
const std::vector<FieldSpec>& set_name_table_fields() { return player_table_fields(); }

const std::vector<FieldSpec>& stars_table_fields() {
  static const std::vector<FieldSpec> f = {{"FNAME", 'C', 15}, {"LNAME", 'C', 20}};
  return f;
}

const std::vector<FieldSpec>& personal_file_fields() {
  static const std::vector<FieldSpec> f = {
      {"YEAR", 'N', 4},   {"CARD_TYPE", 'C', 19}, {"CARD_NO", 'N', 4},   {"FNAME", 'C', 13},
      {"LNAME", 'C', 13}, {"QUANTITY", 'N', 2},   {"CONDITION", 'C', 1}, {"TOT_VALUE", 'N', 7, 2},
  };
  return f;
}

const std::vector<FieldSpec>& personal_totals_fields() {
  static const std::vector<FieldSpec> f = {{"TOTALVALUE", 'N', 12}, {"TOTALCARDS", 'N', 8}};
  return f;
}

// The scratch table has the quantity layout, which is why fields_needed groups it with the
// quantity tables.
const std::vector<FieldSpec>& scratch_fields() { return quantity_file_fields(); }

std::vector<std::string> fields_needed(std::string_view name, const Edition& ed) {
  // After normalising, "c:hkcards.dbf" and "HKCARDS.DBF" compare the same. The comparisons run in
  // order and the first match wins.
  const std::string file = bare_upper(name);
  if (file == user_config_name()) return names_of(user_config_fields());
  if (file == edition_config_name(ed)) return names_of(edition_config_fields());
  // The catalogue needs all its fields except SETYEAR and MAKER.
  if (file == catalog_name(ed)) return names_of(set_catalog_fields(), {"SETYEAR", "MAKER"});
  // Value tables 1 to 3 are checked whatever the edition's value_tables count.
  for (char letter : {'1', '2', '3'})
    if (file == value_file_name(letter, ed)) return names_of(value_file_fields(false));
  if (file == value_file_name('C', ed)) return names_of(value_file_fields(true));
  // The old value table needs only PLAYER.
  if (file == value_old_name(ed)) return {"PLAYER"};
  // The regular, complete and old quantity tables and the scratch table share one layout; the
  // scratch name is compared without its drive.
  if (file == quantity_name(false, ed) || file == quantity_name(true, ed) || file == quantity_old_name(ed) ||
      file == bare_upper(scratch_name('C')))
    return names_of(quantity_file_fields());
  if (file == player_table_name(ed)) return names_of(player_table_fields());
  // Of the player-table layout, the set name table needs only these three fields.
  if (file == set_name_table_name(ed)) return {"FNAME", "LNAME", "SCARDNO"};
  if (file == stars_table_name(ed)) return names_of(stars_table_fields());
  if (file == personal_name(ed)) return names_of(personal_file_fields());
  if (file == personal_totals_name(ed)) return names_of(personal_totals_fields());
  // A file that is none of the edition's tables yields an empty list, so no field is required of
  // it.
  return {};
}
