// Tables written from records given as texts by field name: the tests' way
// of laying out a configuration, a catalogue or any small table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/table/table.h"

// Values of one record, by field name: texts and numbers.
using Record = std::map<std::string, std::string>;

// A new table holding the records, in order.
inline void write_records(const std::string& name, const std::vector<FieldSpec>& fields,
                          const std::vector<Record>& records) {
  ASSERT_EQ(tbl_create(name, fields), 0) << name;
  ASSERT_GE(tbl_open(name), 0) << name;
  for (const Record& values : records) {
    tbl_go(0);
    for (const auto& [field, value] : values) {
      int f = fld_ref(field);
      ASSERT_GE(f, 0) << field;
      if (fld_type(f) == 'N')
        EXPECT_EQ(fld_replace(f, std::stod(value)), 0);
      else
        EXPECT_EQ(fld_replace(f, value), 0);
    }
    ASSERT_EQ(tbl_write(0), 0);
  }
  tbl_close();
}

// A new table of one record.
inline void write_table(const std::string& name, const std::vector<FieldSpec>& fields, const Record& values) {
  write_records(name, fields, {values});
}
