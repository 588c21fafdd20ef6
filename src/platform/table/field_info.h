// The layout of one field inside a raw record, shared by tables, key expressions and indexes.
#pragma once

#include <string>
#include <vector>

struct FieldInfo {
  std::string name;  // upper case as the table stores it
  char type = 'C';   // 'C', 'N', 'D', 'L' (others read as text)
  int width = 0;
  int decimals = 0;
  int offset = 0;  // from the start of the record; byte 0 is the deletion flag
};

using FieldList = std::vector<FieldInfo>;
