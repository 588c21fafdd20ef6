// What the table layer keeps for each open table, shared by its modules.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/field_info.h"
#include "platform/table/ndx_file.h"

// Memory of the read-ahead blocks. Not cleared when a block grows (a read
// fills it at once), and a block's memory is kept when its table closes and
// handed to the next block of the same size: a walk that opens its tables
// anew each time (the update's run over the value and quantity tables) would
// otherwise have the system map, clear and fault in fresh pages for every
// opening. At most a few blocks are kept.
void* dbf_block_take(size_t bytes);
void dbf_block_give(void* p, size_t bytes);

template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(dbf_block_take(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { dbf_block_give(p, n * sizeof(T)); }
  // Growing leaves the new bytes as they are: the read that follows fills them.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
};
using BlockBytes = std::vector<uint8_t, BlockAllocator<uint8_t>>;

// Sizes the block for `bytes`, its room rounded up to 64 KiB so that blocks
// come in a few sizes that the kept memory matches.
inline void dbf_size_block(BlockBytes& block, size_t bytes) {
  constexpr size_t kStep = 64 * 1024;
  if (block.capacity() < bytes) {
    BlockBytes fresh;
    fresh.reserve((bytes + kStep - 1) / kStep * kStep);
    block.swap(fresh);
  }
  block.resize(bytes);
}

struct OpenIndex {
  int ref = -1;
  std::unique_ptr<NdxFile> ndx;
};

struct Table {
  std::string dos_name;  // as the program named it, for messages
  std::string host;      // where it is on this machine
  int fd = -1;
  bool read_only = false;
  uint64_t open_seq = 0;  // order of opening, to find the latest still open

  std::vector<uint8_t> header;  // the 32 header bytes as last written
  bool date_refreshed = false;  // the header's last-update date is today's since opening
  int header_len = 0;
  int rec_len = 0;
  int32_t count = 0;   // records present
  off_t file_end = 0;  // bytes in the file as we know it
  FieldList fields;

  // The current record: while it is unchanged, its bytes are read where the
  // read-ahead block holds them (`viewed`), so that a scan neither copies
  // every record nor reads a field just stored in pieces (a wide load from
  // bytes copied a moment before waits for the copy to land). Any change, and
  // anything that refills or rewrites the block, first copies it into `rec`.
  std::vector<uint8_t> rec;  // the record buffer
  const uint8_t* viewed = nullptr;
  int32_t recno = 0;  // current record; count + 1 on the blank record past the end

  // Read-ahead of consecutive records for scans; dropped by every write.
  BlockBytes block;
  int32_t block_first = 0;
  int32_t block_n = 0;
  int32_t last_read = 0;
  std::vector<uint8_t> scratch;  // records read for index work, apart from the buffer

  std::vector<OpenIndex> indexes;  // the last one orders the table
  // A record whose index upkeep failed: its entries may be out of step, so its
  // next write puts them right even when its key does not change.
  int32_t index_unsure = 0;
  bool cursor_synced = false;  // the ordering index's cursor stands on recno
};

// The current record's bytes, to read.
inline const uint8_t* dbf_record(const Table& t) { return t.viewed ? t.viewed : t.rec.data(); }

// The current record's own buffer, to change or to keep while the block
// changes under it.
inline uint8_t* dbf_own_record(Table& t) {
  if (t.viewed) {
    std::memcpy(t.rec.data(), t.viewed, t.rec.size());
    t.viewed = nullptr;
  }
  return t.rec.data();
}

// The selected table, or nullptr.
Table* dbf_selected();
void dbf_report(const Table& t, const std::string& what);
// Dates the header with today before the first record write of an opening
// (the write itself only when the date differs); false after reporting.
bool dbf_refresh_date(Table& t);
void dbf_report_name(const std::string& dos_name, const std::string& what);
void dbf_report_text(const std::string& message);  // already names its file
// The reason of the latest failed file call, for a message.
std::string dbf_errno_text();

// Opens a table that was opened for reading only for writing now; false
// (the failure recorded as for any open) when that is still refused.
bool dbf_make_writable(Table& t);

// Raw bytes of record recno (1..count), nullptr after reporting when unreadable.
// Valid until the next read or write of the table.
const uint8_t* dbf_read_record(Table& t, int32_t recno);
void dbf_drop_cache(Table& t);
off_t dbf_record_offset(const Table& t, int32_t recno);
void dbf_blank_buffer(Table& t);

// Index upkeep (dbf_index.cpp).
NdxFile* dbf_order(Table& t);
bool dbf_index_replace(Table& t, const uint8_t* old_rec, const uint8_t* new_rec, int32_t recno);
bool dbf_index_append(Table& t, const uint8_t* rec, int32_t recno);
bool dbf_index_rebuild_all(Table& t);
void dbf_index_close_all(Table& t);
