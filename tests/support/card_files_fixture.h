// Small tables of a card edition written row by row, for the tests of the
// screens, the card table, the quantity upkeep and the update of all totals.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/card_memory.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "platform/table/table.h"

using Counts5 = std::array<int, 5>;

struct CatalogRow {
  // The defaults describe a set whose first value file "1" covers one card from card 1, with the
  // second and third value slots blank and zeroed.
  std::string name;
  int year = 1990;
  std::string maker = "TOPPS";
  std::string valfil1 = "1";
  int beg1 = 1, begcrd1 = 1, nocard1 = 1;
  int firstcard = 1;
  std::string valfil2 = " ";
  int beg2 = 0, begcrd2 = 0, nocard2 = 0;
  std::string valfil3 = " ";
  int beg3 = 0, begcrd3 = 0, nocard3 = 0;
  double totalvalue = 0, totalcards = 0;
};

// Writes rows to a new table; `fill` stores one row into the record buffer.
template <typename Row, typename Fill>
void write_rows(const std::string& name, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows,
                Fill fill) {
  // A failed ASSERT here returns only from write_rows, not from the calling test.
  ASSERT_EQ(tbl_create(name, fields), 0) << name;
  ASSERT_GE(tbl_open(name), 0) << name;
  for (const Row& row : rows) {
    // go(0) readies a blank record, fill stores the row's fields into it, and write(0) adds it as
    // the next record.
    tbl_go(0);
    fill(row);
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();
}

// Integer arguments such as c.year select this double overload, since an int converts to double
// but not to std::string.
inline void put(const char* field, double v) { EXPECT_EQ(fld_replace(fld_ref(field), v), 0); }
inline void put(const char* field, const std::string& v) { EXPECT_EQ(fld_replace(fld_ref(field), v), 0); }

// The catalogue and, when asked, its three display-order indexes.
inline void write_catalog(const std::string& name, const std::vector<CatalogRow>& rows, bool indexes = true) {
  write_rows(name, set_catalog_fields(), rows, [](const CatalogRow& c) {
    put("FILENAME", c.name);
    put("FIRSTCARD", c.firstcard);
    put("SETYEAR", c.year);
    put("MAKER", c.maker);
    // The comma operator runs each put in order from left to right, so these chained calls behave
    // like separate statements.
    put("SETVALFIL1", c.valfil1), put("SETBEG1", c.beg1), put("SETBEGCRD1", c.begcrd1),
        put("SETNOCARD1", c.nocard1);
    put("SETVALFIL2", c.valfil2), put("SETBEG2", c.beg2), put("SETBEGCRD2", c.begcrd2),
        put("SETNOCARD2", c.nocard2);
    put("SETVALFIL3", c.valfil3), put("SETBEG3", c.beg3), put("SETBEGCRD3", c.begcrd3),
        put("SETNOCARD3", c.nocard3);
    put("TOTALVALUE", c.totalvalue);
    put("TOTALCARDS", c.totalcards);
  });
  if (!indexes) return;
  ASSERT_GE(tbl_open(name), 0);
  // The table is opened again so that the three display-order indexes, orders 1 to 3, are built
  // over the rows just written.
  for (int order = 1; order <= 3; ++order)
    ASSERT_GE(idx_create(catalog_index_name(order), catalog_index_key(order), 0, 0), 0);
  tbl_close();
}

struct ValueRow {
  int player;
  int base;
  int oldplayer = 0;
};
inline void write_values(const std::string& name, const std::vector<ValueRow>& rows, bool complete = false) {
  // complete selects the field layout, and only the complete layout has OLDPLAYER, which is why it
  // is stored only in that case.
  write_rows(name, value_file_fields(complete), rows, [complete](const ValueRow& v) {
    put("PLAYER", v.player);
    put("BASE", v.base);
    if (complete) put("OLDPLAYER", v.oldplayer);
  });
}

struct NameRow {
  // scardno defaults to four spaces, a blank value.
  std::string fname, lname, scardno = "    ";
};
inline void write_names(const std::string& name, const std::vector<NameRow>& rows) {
  write_rows(name, player_table_fields(), rows, [](const NameRow& n) {
    put("FNAME", n.fname);
    put("LNAME", n.lname);
    put("SCARDNO", n.scardno);
  });
}

// A record of all zeros is written blank, as the shipped tables hold it.
inline void write_quantities(const std::string& name, const std::vector<Counts5>& rows) {
  write_rows(name, quantity_file_fields(), rows, [](const Counts5& c) {
    // Counts5{} is all zeros. Returning here leaves the fields of the new record untouched, so the
    // record is added blank.
    if (c == Counts5{}) return;
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(fld_replace(fld_ref(quantity_file_fields()[static_cast<std::size_t>(k)].name),
                            c[static_cast<std::size_t>(k)]),
                0);
  });
}

// Every record's five counts (blanks read 0).
inline std::vector<Counts5> read_quantities(const std::string& name) {
  std::vector<Counts5> out;
  // A table that cannot be opened gives an empty vector, the same result as a table with no
  // records.
  if (tbl_open(name) < 0) return out;
  int f[5];
  // The field references are looked up once, before the loop over the records.
  for (int k = 0; k < 5; ++k) f[k] = fld_ref(quantity_file_fields()[static_cast<std::size_t>(k)].name);
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    Counts5 c{};
    // static_cast truncates the stored double toward zero.
    for (int k = 0; k < 5; ++k) c[static_cast<std::size_t>(k)] = static_cast<int>(fld_double(f[k]));
    out.push_back(c);
  }
  tbl_close();
  return out;
}

// One numeric field of every record.
inline std::vector<double> read_column(const std::string& name, const char* field) {
  std::vector<double> out;
  if (tbl_open(name) < 0) return out;
  int f = fld_ref(field);
  // Records are numbered from 1 through tbl_reccount().
  for (int32_t r = 1; r <= tbl_reccount(); ++r) {
    tbl_go(r);
    out.push_back(fld_double(f));
  }
  tbl_close();
  return out;
}

inline void allocate_card_table(int maxcards) {
  settings.MAXCARDS = static_cast<int16_t>(maxcards);
  // make_unique<CardEntry[]> value-initializes the new array and frees any array held before. size
  // is kept equal to MAXCARDS.
  card_table.entries = std::make_unique<CardEntry[]>(static_cast<std::size_t>(maxcards));
  card_table.size = maxcards;
}
