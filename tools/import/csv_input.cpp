#include "tools/import/csv_input.h"

#include <csv.h>

#include <cstdint>

#include "platform/textwin/cp437.h"

namespace {

// Where libcsv's callbacks put what they find.
struct Collect {
  CsvInput* out = nullptr;
  int line = 1;           // the line being fed
  bool row_open = false;  // a row has begun and not ended yet
  int row_line = 0;       // the line the row under way began on
  std::vector<std::string> fields;
};

void on_field(void* data, std::size_t len, void* context) {
  auto* c = static_cast<Collect*>(context);
  if (!c->row_open) {
    c->row_open = true;
    c->row_line = c->line;
  }
  c->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? len : 0);
}

void on_row_end(int /*terminator*/, void* context) {
  auto* c = static_cast<Collect*>(context);
  // A line of nothing but blanks gives one empty field; it is no row.
  const bool empty = c->fields.empty() || (c->fields.size() == 1 && c->fields[0].empty());
  if (!empty) c->out->rows.push_back({c->row_line, std::move(c->fields)});
  c->fields.clear();
  c->row_open = false;
}

// Length of the UTF-8 sequence at p (0 when it is not a well-formed one:
// overlong forms, surrogates and code points past U+10FFFF are refused).
std::size_t utf8_length(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  uint32_t c = len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3Fu);
  }
  const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

// The first line that is not UTF-8, 0 when all are.
int first_bad_line(std::string_view text) {
  int line = 1;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    if (p[i] == '\n') ++line;
    const std::size_t len = utf8_length(p + i, text.size() - i);
    if (len == 0) return line;
    i += len;
  }
  return 0;
}

char choose_separator(std::string_view text) {
  int commas = 0, semicolons = 0;
  bool quoted = false;
  for (char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '\n') break;
    commas += ch == ',';
    semicolons += ch == ';';
  }
  return semicolons > commas ? ';' : ',';
}

}  // namespace

CsvInput read_csv(std::string_view bytes) {
  CsvInput out;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (const int bad = first_bad_line(bytes); bad != 0) {
    out.error_line = bad;
    out.error = "the text is not UTF-8";
    return out;
  }
  out.separator = choose_separator(bytes);
  csv_parser parser;
  // Strict: a quote inside an unquoted field, or text after a closing quote,
  // is an error rather than a guess.
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    out.error_line = 1;
    out.error = "cannot start the CSV parser";
    return out;
  }
  csv_set_delim(&parser, static_cast<unsigned char>(out.separator));
  // The parser grows a field's buffer by this much at a time; its default of
  // 128 bytes makes a long field cost time in the square of its length.
  csv_set_blk_size(&parser, 4096);
  Collect c;
  c.out = &out;
  // Fed a line at a time, so that each row knows the line it began on.
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view piece = bytes.substr(at, end - at);
    // No card, name or value comes near this; a longer line is no checklist.
    constexpr std::size_t kLongestLine = 64 * 1024;
    if (piece.size() > kLongestLine) {
      out.error_line = c.line;
      out.error = "the line is longer than 65,536 characters";
      csv_free(&parser);
      return out;
    }
    // A row begins on the first line with more than blanks after the last
    // row ended; a quoted line end keeps it open into the next lines.
    if (!c.row_open && piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      c.row_open = true;
      c.row_line = c.line;
    }
    if (csv_parse(&parser, piece.data(), piece.size(), on_field, on_row_end, &c) != piece.size()) {
      out.error_line = c.row_open ? c.row_line : c.line;
      out.error = std::string("not valid CSV: ") + csv_strerror(csv_error(&parser));
      csv_free(&parser);
      return out;
    }
    ++c.line;
    at = end;
  }
  if (csv_fini(&parser, on_field, on_row_end, &c) != 0) {
    out.error_line = c.row_open ? c.row_line : c.line - 1;
    out.error = "not valid CSV: a quoted field is never closed";
  }
  csv_free(&parser);
  return out;
}

bool cp437_exact(const std::string& utf8, std::string* out) {
  out->clear();
  out->reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Printable ASCII is its own code; control characters never belong in a name.
    if (p[i] < 0x80) {
      if (p[i] < 0x20 || p[i] == 0x7F) return false;
      *out += static_cast<char>(p[i++]);
      continue;
    }
    const std::size_t len = utf8_length(p + i, utf8.size() - i);
    if (len == 0) return false;
    char32_t c = len == 2 ? (p[i] & 0x1Fu) : len == 3 ? (p[i] & 0x0Fu) : (p[i] & 0x07u);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (p[i + k] & 0x3Fu);
    // Only the characters of the upper half: the PC glyphs of the control
    // range would be stored as control codes.
    const int code = cp437_from_unicode(c);
    if (code < 0x80) return false;
    *out += static_cast<char>(code);
    i += len;
  }
  return true;
}
