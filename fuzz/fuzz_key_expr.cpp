// Any text as an index key expression over a fixed field list: compile it and
// evaluate it on a filled and a blank record. Also STR() on arbitrary numbers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/table/key_expr.h"

namespace {

const FieldList kFields = {{"NAME", 'C', 20, 0, 1},
                           {"YEAR", 'N', 4, 0, 21},
                           {"PRICE", 'N', 9, 2, 25},
                           {"BORN", 'D', 8, 0, 34},
                           {"OWNED", 'L', 1, 0, 42}};
const char kFilled[] = " Wayne Gretzky       1961  1234.5619610126T";
const char kBlank[] = "                                           ";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto expr = KeyExpression::compile(text, kFields, &error);
  if (expr) {
    int k = expr->key_length();
    if (k < 1 || k > 100) std::abort();
    if (expr->type() == KeyType::Numeric && k != 8) std::abort();
    std::vector<uint8_t> key(static_cast<size_t>(k));
    expr->evaluate(reinterpret_cast<const uint8_t*>(kFilled), key.data());
    expr->evaluate(reinterpret_cast<const uint8_t*>(kBlank), key.data());
  }
  if (size >= 10) {
    double v;
    std::memcpy(&v, data, sizeof v);
    int len = data[8] % 40, dec = data[9] % 20;
    std::string s = dbase_str(v, len, dec);
    if (s.size() != static_cast<size_t>(len < 1 ? 1 : len)) std::abort();
  }
  return 0;
}
