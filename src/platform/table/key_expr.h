// dBASE III index key expressions: field names, string and numeric literals,
// `+`, `-`, STR(n[,len[,dec]]), UPPER(c), SUBSTR(c,start[,count]).
//
// An expression is compiled once against a table's fields and then evaluated
// on raw records. A character result is a fixed-length key (every record gives
// the same length); a numeric or date result is an 8-byte little-endian double.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/table/field_info.h"

enum class KeyType { Character = 0, Numeric = 1 };

class KeyExpression {
 public:
  virtual ~KeyExpression() = default;
  // nullptr and a message in *error when the text does not parse or names an
  // unknown field, or the key would be longer than 100 bytes.
  static std::unique_ptr<KeyExpression> compile(std::string_view text, const FieldList& fields,
                                                std::string* error);
  virtual KeyType type() const = 0;
  virtual int key_length() const = 0;  // K: 8 for numeric keys
  // Writes exactly key_length() bytes for the record (deletion flag at byte 0).
  virtual void evaluate(const uint8_t* record, uint8_t* key_out) const = 0;
  virtual const std::string& text() const = 0;
};

// dBASE's STR(): right-aligned in len, rounded half away from zero, fewer
// decimals when they do not fit, asterisks when the integer part does not.
std::string dbase_str(double value, int len = 10, int dec = 0);
