// talhnd-import prices: new base values for cards of the catalogue, then every
// stored total recomputed by the program's own Update All Data Files, run
// without a terminal over the copies of the tables it writes, so that the
// new values and the totals they give are put in place together.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "core/money.h"
#include "core/settings.h"
#include "editions/data_files.h"
#include "maintenance/update_all_data_files.h"
#include "platform/dos/file_io.h"
#include "platform/table/dbf_bulk_write.h"
#include "platform/table/table.h"
#include "platform/textwin/cp437.h"
#include "platform/textwin/scripted_front_end.h"
#include "platform/textwin/textwin.h"
#include "tools/import/import_commands.h"

namespace {

struct NewValue {
  int line = 0;
  int64_t base = 0;
};

// Host paths of the tables the update may write, and their copies: while the
// update runs, every open of one of them opens the copy instead.
std::map<std::string, std::string>& redirects() {
  static std::map<std::string, std::string> map;
  return map;
}

bool file_there(const std::string& dos_name) {
  struct stat st {};
  return ::stat(dos_find_case(dos_resolve(dos_name).host).c_str(), &st) == 0;
}

int redirected_open(const char* path, int flags, mode_t mode) {
  auto it = redirects().find(path);
  return system_file_ops().open(it == redirects().end() ? path : it->second.c_str(), flags, mode);
}

bool stage_for_update(ImportContext& cx, const std::string& dos_name, std::string* why) {
  std::string copy;
  if (!staged(cx, dos_name, &copy, why)) return false;
  redirects()[dos_find_case(dos_resolve(dos_name).host)] = copy;
  return true;
}

// Runs Update All Data Files as the main menu runs it, on a screen nobody
// sees, with the tables it writes opened as their copies.
void recompute_on_copies() {
  FileOps ops = file_ops();
  const FileOps saved = ops;
  ops.open = redirected_open;
  set_file_ops(ops);
  {
    ScriptedSession screen;
    update_all_data_files();
    tbl_close_all();
  }
  set_file_ops(saved);
  redirects().clear();
}

// Stored totals of every set in the copy of the data-drive catalogue.
std::vector<Totals> stored_totals(const std::string& host) {
  std::vector<Totals> out;
  if (tbl_open(host) < 0) return out;
  const int value = fld_ref("TOTALVALUE"), cards = fld_ref("TOTALCARDS");
  for (int32_t rec = 1; rec <= tbl_reccount(); ++rec) {
    tbl_go(rec);
    out.push_back({whole_number(fld_double(cards)), whole_number(fld_double(value))});
  }
  tbl_close();
  return out;
}

}  // namespace

int import_prices(ImportContext& cx, const CsvInput& csv, const ImportOptions& o, ImportOutcome* out) {
  auto fail = [&](int line, const std::string& why) { out->errors.push_back(error_at(o, line, why)); };
  if (csv.rows.empty()) {
    fail(1, "the file holds no heading");
    return 1;
  }
  const Headings h(csv.rows[0]);
  const int set_col = h.find({"set", "set name"});
  const int card_col = h.find({"card", "card #", "card no", "number", "no", "#"});
  const int value_col = h.find({"value", "price", "base"});
  if (set_col < 0 || card_col < 0 || value_col < 0) {
    fail(csv.rows[0].line, "the heading needs Set, Card and Value columns");
    return 1;
  }
  // (set, card index) -> new base value
  std::map<std::pair<size_t, int32_t>, NewValue> values;
  for (size_t r = 1; r < csv.rows.size(); ++r) {
    const CsvRow& row = csv.rows[r];
    std::string set_name;
    const std::string set_text = field_at(row, set_col);
    if (!cp437_exact(set_text, &set_name)) {
      fail(row.line, "set \"" + set_text + "\" does not fit code page 437");
      continue;
    }
    auto it = cx.by_name.find(set_name);
    if (it == cx.by_name.end()) {
      fail(row.line, "unknown set \"" + set_text + "\"");
      continue;
    }
    const CatalogEntry& set = cx.sets[it->second];
    int64_t number = 0;
    const std::string card_text = field_at(row, card_col);
    if (!parse_whole(card_text, &number) || number < set.first_card || number >= set.first_card + set.cards) {
      fail(row.line, "unknown card \"" + card_text + "\" of " + set_text);
      continue;
    }
    NewValue v{row.line, 0};
    if (std::string why; !parse_base_value(field_at(row, value_col), o, &v.base, &why)) {
      fail(row.line, why);
      continue;
    }
    auto [at, fresh] =
        values.emplace(std::make_pair(it->second, static_cast<int32_t>(number - set.first_card)), v);
    if (!fresh && at->second.base != v.base)
      fail(row.line, "card " + card_text + " of " + set_text + " disagrees with line " +
                         std::to_string(at->second.line));
  }
  if (!out->errors.empty()) return 1;
  // A value update's leftovers are the program's to carry over first.
  if (file_there(value_old_name(*cx.ed)) && file_there(quantity_old_name(*cx.ed))) {
    out->errors.push_back("talhnd-import: " + value_old_name(*cx.ed) + " and " + quantity_old_name(*cx.ed) +
                          " wait to be carried over; run Update All Data Files in the program first");
    return 2;
  }

  // What changes, set by set, with the totals the new values give.
  std::map<size_t, SetCards> sets;
  std::string why;
  for (const auto& [key, v] : values)
    if (!sets.count(key.first) && !read_set_cards(cx, cx.sets[key.first], &sets[key.first], &why)) {
      out->errors.push_back(why);
      return 2;
    }
  std::map<char, std::vector<std::pair<int32_t, int64_t>>> writes;  // letter -> (record, base)
  int64_t changed = 0;
  for (const auto& [key, v] : values) {
    int32_t& base = sets[key.first].base[static_cast<size_t>(key.second)];
    if (base == v.base) continue;
    base = static_cast<int32_t>(v.base);
    ++changed;
    const CardPlace place = card_place(cx.sets[key.first], key.second);
    writes[place.letter].push_back({place.value_record, v.base});
  }
  out->report.push_back(std::to_string(changed) + " card values changed in " + std::to_string(sets.size()) +
                        " sets");
  if (o.dry_run) {
    for (const auto& [index, cards] : sets) {
      const CatalogEntry& set = cx.sets[index];
      out->report.push_back(cp437_to_utf8(set.name) + ": " + totals_text({set.total_cards, set.total_value}) +
                            " -> " + totals_text(totals_of(cards)));
    }
    return 0;
  }
  if (changed == 0) return 0;

  for (const auto& [letter, records] : writes) {
    const std::string name = value_file_name(letter, *cx.ed);
    if (!stage_for_update(cx, name, &why) || tbl_open(cx.journal->copy_of(dos_resolve(name).host)) < 0) {
      out->errors.push_back(why.empty() ? "cannot open the copy of " + name : why);
      return 2;
    }
    std::vector<std::pair<int32_t, int64_t>> sorted = records;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> recs;
    std::vector<double> bases;
    for (const auto& [rec, value] : sorted) {
      recs.push_back(rec);
      bases.push_back(static_cast<double>(value));
    }
    const bool stored =
        tbl_store_numbers(recs.data(), bases.data(), static_cast<int32_t>(recs.size()), fld_ref("BASE")) == 0;
    tbl_close();
    if (!stored) {
      out->errors.push_back("cannot write the copy of " + name);
      return 2;
    }
  }
  // The tables the update writes: the data drive's catalogue, quantity tables
  // (padded) and personal totals.
  for (const std::string& name :
       {catalog_name(cx.drive, *cx.ed), quantity_name(cx.drive, false, *cx.ed),
        quantity_name(cx.drive, true, *cx.ed), personal_totals_name(cx.drive, *cx.ed)})
    if (!stage_for_update(cx, name, &why)) {
      out->errors.push_back(why);
      return 2;
    }
  const std::string catalog_copy = cx.journal->copy_of(dos_resolve(catalog_name(cx.drive, *cx.ed)).host);
  recompute_on_copies();
  const std::vector<Totals> after = stored_totals(catalog_copy);
  int64_t sets_changed = 0;
  for (size_t i = 0; i < cx.sets.size() && i < after.size(); ++i) {
    const CatalogEntry& set = cx.sets[i];
    if (after[i].copies == set.total_cards && after[i].cents == set.total_value) continue;
    ++sets_changed;
    out->report.push_back(cp437_to_utf8(set.name) + ": " + totals_text({set.total_cards, set.total_value}) +
                          " -> " + totals_text(after[i]));
  }
  out->report.push_back(std::to_string(sets_changed) + " set totals changed");
  if (!cx.journal->commit(&why)) {
    out->errors.push_back(why);
    return 2;
  }
  return 0;
}
