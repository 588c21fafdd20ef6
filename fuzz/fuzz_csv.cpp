// Any bytes as a CSV file for talhnd-import: read them; what is read must be
// sound (rows in line order, fields that are UTF-8), and writing the rows back
// as CSV, every field quoted, must read back as the same rows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/import/csv_input.h"

namespace {

std::string quoted(const std::string& field) {
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CsvInput in = read_csv(bytes);
  if (!in.error.empty()) {
    if (in.error_line < 1 || (!in.rows.empty() && in.error_line < in.rows.back().line)) std::abort();
    return 0;
  }
  if (in.separator != ',' && in.separator != ';') std::abort();
  int last = 0;
  std::string again;
  for (const CsvRow& row : in.rows) {
    // Rows follow the lines; several share one only where lone CRs end them.
    if (row.line < 1 || row.line < last) std::abort();
    last = row.line;
    std::string cp437;
    for (size_t i = 0; i < row.fields.size(); ++i) {
      cp437_exact(row.fields[i], &cp437);
      again += (i ? "," : "") + quoted(row.fields[i]);
    }
    again += "\r\n";
  }
  const CsvInput back = read_csv(again);
  if (!back.error.empty() || back.rows.size() != in.rows.size()) std::abort();
  for (size_t r = 0; r < in.rows.size(); ++r)
    if (back.rows[r].fields != in.rows[r].fields) std::abort();
  return 0;
}
