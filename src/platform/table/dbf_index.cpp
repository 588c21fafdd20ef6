// The indexes of a table: opening, creating, closing, and keeping every open
// index current with the records.
#include <sys/stat.h>

#include <cstring>

#include "platform/dos/file_io.h"
#include "platform/table/dbf_table.h"
#include "platform/table/table.h"

namespace {

int g_next_index_ref = 0;

RecordSource records_of(Table& t) {
  return [&t](int32_t recno) -> const uint8_t* {
    const uint8_t* raw = dbf_read_record(t, recno);
    if (!raw) return nullptr;
    t.scratch.assign(raw, raw + t.rec_len);
    return t.scratch.data();
  };
}

int add_index(Table& t, std::unique_ptr<NdxFile> ndx) {
  OpenIndex entry;
  entry.ref = g_next_index_ref++;
  entry.ndx = std::move(ndx);
  t.indexes.push_back(std::move(entry));
  t.cursor_synced = false;
  return t.indexes.back().ref;
}

bool same_key(const KeyExpression& e, const uint8_t* a, const uint8_t* b) {
  std::vector<uint8_t> ka(static_cast<size_t>(e.key_length())), kb(ka.size());
  e.evaluate(a, ka.data());
  e.evaluate(b, kb.data());
  return ka == kb;
}

bool exists(const std::string& dos_name) {
  struct stat st {};
  return ::stat(dos_find_case(dos_resolve(dos_name).host).c_str(), &st) == 0;
}

}  // namespace

NdxFile* dbf_order(Table& t) { return t.indexes.empty() ? nullptr : t.indexes.back().ndx.get(); }

bool dbf_index_replace(Table& t, const uint8_t* old_rec, const uint8_t* new_rec, int32_t recno) {
  bool ok = true;
  const bool unsure = t.index_unsure == recno;
  for (auto& ix : t.indexes) {
    // An unchanged key keeps its entry; most record writes change only counts.
    // (Removing an absent entry and inserting a present one change nothing.)
    if (!unsure && same_key(ix.ndx->expression(), old_rec, new_rec)) continue;
    std::string why;
    if (!ix.ndx->remove(old_rec, recno, &why) || !ix.ndx->insert(new_rec, recno, &why)) {
      dbf_report_name(ix.ndx->dos_name(), "the index was not updated: " + why);
      ok = false;
    }
  }
  t.index_unsure = ok ? (unsure ? 0 : t.index_unsure) : recno;
  return ok;
}

bool dbf_index_append(Table& t, const uint8_t* rec, int32_t recno) {
  bool ok = true;
  for (auto& ix : t.indexes) {
    std::string why;
    if (!ix.ndx->insert(rec, recno, &why)) {
      dbf_report_name(ix.ndx->dos_name(), "the index was not updated: " + why);
      ok = false;
    }
  }
  if (!ok) t.index_unsure = recno;
  return ok;
}

bool dbf_index_rebuild_all(Table& t) {
  bool ok = true;
  for (auto& ix : t.indexes) {
    std::string why;
    if (!ix.ndx->rebuild(t.count, records_of(t), &why)) {
      dbf_report_name(ix.ndx->dos_name(), "the index was not rebuilt: " + why);
      ok = false;
    }
  }
  t.cursor_synced = false;
  return ok;
}

void dbf_index_close_all(Table& t) {
  t.indexes.clear();
  t.cursor_synced = false;
}

int idx_open(const std::string& name) {
  Table* t = dbf_selected();
  if (!t) return -1;
  std::string why;
  std::unique_ptr<NdxFile> ndx = NdxFile::open(name, t->fields, &why);
  if (!ndx) {
    dbf_report_text(why.empty() ? name + ": cannot open the index" : why);
    return -1;
  }
  // A tree whose pages point astray, or an entry naming a record past the
  // table's end, would walk as a short or empty list and the user would see
  // sets silently missing; refusing it names the damage. Indexes opened as
  // they are (not rebuilt) are the small catalogue orders, so the whole-tree
  // check costs little.
  if (std::string damage = ndx->check(t->count); !damage.empty()) {
    dbf_report_text(name + ": the index is damaged (" + damage + ")");
    return -1;
  }
  return add_index(*t, std::move(ndx));
}

int idx_close(int ref) {
  Table* t = dbf_selected();
  if (!t) return -1;
  for (auto it = t->indexes.begin(); it != t->indexes.end(); ++it) {
    if (it->ref != ref) continue;
    t->indexes.erase(it);
    t->cursor_synced = false;
    return 0;
  }
  return -1;
}

int idx_create(const std::string& name, const std::string& expression, int unique, int safety) {
  Table* t = dbf_selected();
  if (!t) return -1;
  // With safety on, an existing index is kept rather than overwritten.
  if (safety && exists(name)) {
    dbf_report_name(name, "the index exists and is not overwritten");
    return -1;
  }
  std::string why;
  dbf_drop_cache(*t);
  std::unique_ptr<NdxFile> ndx =
      NdxFile::create(name, expression, unique != 0, t->fields, t->count, records_of(*t), &why);
  if (!ndx) {
    dbf_report_text(why.empty() ? name + ": cannot create the index" : why);
    return -1;
  }
  int ref = add_index(*t, std::move(ndx));
  tbl_top();
  return ref;
}
