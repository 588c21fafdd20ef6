// A dBASE III .NDX index: a B-tree of 512-byte pages over (key, record number).
//
// The table layer owns one NdxFile per open index, keeps it current on every
// record write and walks it for tbl_top/tbl_bottom/tbl_skip. Keys are computed
// from raw records by the index's own KeyExpression.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/table/field_info.h"
#include "platform/table/key_expr.h"

// Gives the raw bytes of record recno (1-based) of the table being indexed, or
// nullptr when it cannot be read. The pointer stays valid until the next call.
using RecordSource = std::function<const uint8_t*(int32_t recno)>;

class NdxFile {
 public:
  ~NdxFile();
  NdxFile(const NdxFile&) = delete;
  NdxFile& operator=(const NdxFile&) = delete;

  // Opens an existing index and checks its header against the table's fields
  // (the expression must compile and give the stored key length). nullptr and a
  // message naming the file and the reason when it cannot be used.
  static std::unique_ptr<NdxFile> open(const std::string& dos_name, const FieldList& fields,
                                       std::string* error);

  // Builds an index over records 1..count in bulk (leaves filled, interior
  // levels from the leaves' maxima). The file is written beside its final name,
  // synced and renamed over it, so a crash never leaves half an index.
  static std::unique_ptr<NdxFile> create(const std::string& dos_name, std::string_view expression,
                                         bool unique, const FieldList& fields, int32_t count,
                                         const RecordSource& records, std::string* error);

  // Rebuilds this index over the table's records the same way (after a pack).
  bool rebuild(int32_t count, const RecordSource& records, std::string* error);

  const KeyExpression& expression() const;
  bool unique() const;
  const std::string& dos_name() const;

  // Keeps the tree current: false (and a message) when the file could not be written.
  bool insert(const uint8_t* record, int32_t recno, std::string* error);
  bool remove(const uint8_t* record, int32_t recno, std::string* error);

  // The cursor. Each returns the record number it lands on, 0 when there is
  // none (empty index, past the last or before the first entry). After next()
  // returned 0 the cursor is past the end and prev() gives the last entry;
  // after prev() returned 0, next() gives the first.
  int32_t first();
  int32_t last();
  int32_t next();
  int32_t prev();
  // Positions on the entry (key of record, recno); false when no such entry
  // (then the cursor is on the first entry after where it would stand).
  bool seek_entry(const uint8_t* record, int32_t recno);

  // Structural check of the whole tree: page numbers inside the file, entry
  // size and keys per page by the formula, every interior key the maximum of
  // its subtree, no interior page without keys, all leaves at one depth, keys
  // in order. Empty string when sound, else the first fault found.
  std::string check() const;
  // The same, and every leaf entry must name a record of a table of
  // `last_record` records: an entry past its end is damage too.
  std::string check(int32_t last_record) const;

 private:
  struct Impl;
  explicit NdxFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
