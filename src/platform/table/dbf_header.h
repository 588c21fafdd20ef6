// The header of a dBASE III table: what it claims, checked against the file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/field_info.h"
#include "platform/table/table.h"

constexpr int kDbfHeaderSize = 32;
constexpr int kDbfDescriptorSize = 32;
constexpr uint8_t kDbfTerminator = 0x0D;
constexpr uint8_t kDbfEndMarker = 0x1A;
constexpr int kDbfMaxFields = 255;  // dBASE IV's limit; dBASE III wrote at most 128
constexpr int kDbfMaxCreateFields = 128;
constexpr int kDbfMaxCreateRecord = 4000;

struct DbfLayout {
  uint8_t version = 0x03;
  uint32_t header_count = 0;  // the record count the header claims
  int header_len = 0;
  int rec_len = 0;
  FieldList fields;
};

// Reads the layout from the first bytes of a file of `file_size` bytes (`bytes`
// holds min(file_size, header length) bytes, or fewer when the header claims
// more than the file has). Empty string when usable, else the reason.
std::string dbf_parse_layout(const uint8_t* bytes, size_t n_bytes, off_t file_size, DbfLayout* out);

// How many bytes of the file the parser wants to see: the header length the
// first 32 bytes claim (at least 32).
size_t dbf_header_bytes_wanted(const uint8_t* first32);

// The header and descriptors of a new table with these fields and no records
// (terminator included), or the reason in *error.
std::vector<uint8_t> dbf_build_header(const std::vector<FieldSpec>& fields, std::string* error);

// Stores today's date (years since 1900, month, day) in header bytes 1..3.
void dbf_stamp_date(uint8_t* header);
void dbf_put_u32(uint8_t* p, uint32_t v);
uint32_t dbf_get_u32(const uint8_t* p);
uint16_t dbf_get_u16(const uint8_t* p);
