#include "platform/table/dbf_header.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

void dbf_put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t dbf_get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t dbf_get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void dbf_stamp_date(uint8_t* header) {
  // SOURCE_DATE_EPOCH (the reproducible-builds convention) fixes the date, so
  // that generated sample editions are identical byte for byte.
  std::time_t now = std::time(nullptr);
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    long long v = std::strtoll(fixed, &end, 10);
    if (end != fixed && *end == '\0' && v >= 0) now = static_cast<std::time_t>(v);
  }
  std::tm local{};
  if (std::getenv("SOURCE_DATE_EPOCH"))
    gmtime_r(&now, &local);
  else
    localtime_r(&now, &local);
  header[1] = static_cast<uint8_t>(local.tm_year);  // years since 1900: every reader takes 126 as 2026
  header[2] = static_cast<uint8_t>(local.tm_mon + 1);
  header[3] = static_cast<uint8_t>(local.tm_mday);
}

size_t dbf_header_bytes_wanted(const uint8_t* first32) {
  size_t len = dbf_get_u16(first32 + 8);
  return len < kDbfHeaderSize ? kDbfHeaderSize : len;
}

namespace {

bool known_version(uint8_t v) {
  // dBASE III with and without memo; dBASE IV with memo and FoxPro 2 keep the
  // same layout for C, N, D, L fields and are read as such.
  return v == 0x03 || v == 0x83 || v == 0x8B || v == 0xF5;
}

std::string field_name(const uint8_t* d) {
  std::string name;
  for (int i = 0; i < 11 && d[i] != 0; ++i) name += static_cast<char>(std::toupper(d[i]));
  // Some writers pad the name with blanks instead of NULs.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The header ends just after the terminator at `terminator`; some writers
// (Harbour, Clipper, "some dBASE III files" by pgdbf's account) put one 0x00
// after it and count that too. Anything else means the header length and the
// descriptors disagree.
std::string header_length_fault(const uint8_t* bytes, int header_len, int terminator) {
  const int exact = terminator + 1;
  if (header_len == exact) return std::string();
  if (header_len == exact + 1 && bytes[exact] == 0x00) return std::string();
  const int fields = (terminator - kDbfHeaderSize) / kDbfDescriptorSize;
  return "header length " + std::to_string(header_len) + " disagrees with its " + std::to_string(fields) +
         (fields == 1 ? " field" : " fields") + " (" + std::to_string(exact) + " bytes expected)";
}

int sum_widths(const FieldList& fields) {
  int sum = 1;
  for (const auto& f : fields) sum += f.width;
  return sum;
}

}  // namespace

std::string dbf_parse_layout(const uint8_t* bytes, size_t n_bytes, off_t file_size, DbfLayout* out) {
  if (file_size < kDbfHeaderSize || n_bytes < static_cast<size_t>(kDbfHeaderSize))
    return "the file is too short to be a table (" + std::to_string(file_size) + " bytes)";
  DbfLayout lay;
  lay.version = bytes[0];
  if (!known_version(lay.version)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", lay.version);
    return std::string("not a dBASE III table (version byte ") + hex + ")";
  }
  lay.header_count = dbf_get_u32(bytes + 4);
  lay.header_len = dbf_get_u16(bytes + 8);
  lay.rec_len = dbf_get_u16(bytes + 10);
  if (lay.header_len > file_size)
    return "header length " + std::to_string(lay.header_len) + " is beyond the end of the file (" +
           std::to_string(file_size) + " bytes)";
  if (lay.header_len < kDbfHeaderSize + kDbfDescriptorSize + 1)
    return "header length " + std::to_string(lay.header_len) + " leaves no room for a field";
  if (n_bytes < static_cast<size_t>(lay.header_len)) return "the header could not be read whole";

  // Descriptors run until the 0x0D terminator, which must lie inside the header.
  int pos = kDbfHeaderSize;
  bool terminated = false;
  int offset = 1;
  while (pos < lay.header_len) {
    // Some old writers end the descriptors with 0x0A; dbfread accepts it too.
    if (bytes[pos] == kDbfTerminator || bytes[pos] == 0x0A) {
      terminated = true;
      break;
    }
    if (pos + kDbfDescriptorSize > lay.header_len) break;
    if (static_cast<int>(lay.fields.size()) == kDbfMaxFields)
      return "more than " + std::to_string(kDbfMaxFields) + " fields";
    const uint8_t* d = bytes + pos;
    FieldInfo f;
    f.name = field_name(d);
    f.type = static_cast<char>(std::toupper(d[11]));
    f.width = d[16];
    f.decimals = d[17];
    f.offset = offset;
    if (f.name.empty()) return "field " + std::to_string(lay.fields.size() + 1) + " has no name";
    if (f.width == 0) return "field " + f.name + " has width 0";
    if (f.type != 'N' && f.type != 'F') f.decimals = 0;
    offset += f.width;
    lay.fields.push_back(f);
    pos += kDbfDescriptorSize;
  }
  if (!terminated) return "the field descriptors do not end with the 0x0D terminator";
  if (lay.fields.empty()) return "the table has no fields";
  // Records start at the header length, so one that disagrees with the
  // descriptors would read every record at the wrong place.
  if (std::string why = header_length_fault(bytes, lay.header_len, pos); !why.empty()) return why;
  if (sum_widths(lay.fields) != lay.rec_len) {
    // Clipper stores character widths above 255 with the high byte in the
    // decimals byte; accept that reading only when it is what makes the record add up.
    FieldList wide = lay.fields;
    int off = 1;
    for (size_t i = 0; i < wide.size(); ++i) {
      const uint8_t* d = bytes + kDbfHeaderSize + kDbfDescriptorSize * i;
      if (wide[i].type == 'C') wide[i].width = d[16] + 256 * d[17];
      wide[i].offset = off;
      off += wide[i].width;
    }
    if (sum_widths(wide) != lay.rec_len)
      return "record length " + std::to_string(lay.rec_len) + " disagrees with the field widths (" +
             std::to_string(sum_widths(lay.fields)) + ")";
    lay.fields = wide;
  }
  *out = std::move(lay);
  return std::string();
}

namespace {

std::string check_spec(const FieldSpec& f) {
  if (f.name.empty() || f.name.size() > 10) return "field name '" + f.name + "' must have 1 to 10 characters";
  if (!std::isalpha(static_cast<unsigned char>(f.name[0])))
    return "field name " + f.name + " must start with a letter";
  for (char c : f.name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return "field name " + f.name + " may hold only letters, digits and _";
  switch (std::toupper(static_cast<unsigned char>(f.type))) {
    case 'C':
      if (f.width < 1 || f.width > 254 || f.decimals != 0)
        return "character field " + f.name + " needs width 1..254";
      break;
    case 'N':
      if (f.width < 1 || f.width > 19 || f.decimals < 0 || f.decimals > 15 ||
          (f.decimals > 0 && f.decimals > f.width - 2))
        return "numeric field " + f.name + " needs width 1..19 and room for its decimals";
      break;
    case 'D':
      if (f.width != 8 || f.decimals != 0) return "date field " + f.name + " must have width 8";
      break;
    case 'L':
      if (f.width != 1 || f.decimals != 0) return "logical field " + f.name + " must have width 1";
      break;
    default: return "field " + f.name + " has unknown type '" + std::string(1, f.type) + "'";
  }
  return std::string();
}

}  // namespace

std::vector<uint8_t> dbf_build_header(const std::vector<FieldSpec>& fields, std::string* error) {
  if (fields.empty() || fields.size() > static_cast<size_t>(kDbfMaxCreateFields)) {
    *error = "a table needs 1 to " + std::to_string(kDbfMaxCreateFields) + " fields";
    return {};
  }
  int rec_len = 1;
  for (const auto& f : fields) {
    std::string why = check_spec(f);
    if (!why.empty()) {
      *error = why;
      return {};
    }
    rec_len += f.width;
  }
  if (rec_len > kDbfMaxCreateRecord) {
    *error = "records of " + std::to_string(rec_len) + " bytes are longer than 4000";
    return {};
  }
  size_t header_len = kDbfHeaderSize + kDbfDescriptorSize * fields.size() + 1;
  std::vector<uint8_t> h(header_len, 0);
  h[0] = 0x03;
  dbf_stamp_date(h.data());
  h[8] = static_cast<uint8_t>(header_len);
  h[9] = static_cast<uint8_t>(header_len >> 8);
  h[10] = static_cast<uint8_t>(rec_len);
  h[11] = static_cast<uint8_t>(rec_len >> 8);
  h[29] = 0x01;  // code page 437: lets readers that look at this byte decode the text
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = h.data() + kDbfHeaderSize + kDbfDescriptorSize * i;
    for (size_t c = 0; c < fields[i].name.size(); ++c)
      d[c] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(fields[i].name[c])));
    d[11] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(fields[i].type)));
    d[16] = static_cast<uint8_t>(fields[i].width);
    d[17] = static_cast<uint8_t>(fields[i].decimals);
  }
  h[header_len - 1] = kDbfTerminator;
  return h;
}
