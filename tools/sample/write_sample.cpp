/*
 * Writes a built sample edition as a set of tables in a program directory. Filler owns one table:
 * it creates and opens the table, resolves field references in FieldSpec order so writers address
 * fields by position, and records only the first failure in the caller's error string. Its
 * destructor closes the table. Each writer copies record members into the field positions of its
 * layout and appends one record per entry. write_sample runs the writers in a fixed order, stops
 * at the first one that fails, and leaves an existing user configuration in place.
 */
#include "tools/sample/write_sample.h"

#include <filesystem>
#include <functional>

#include "editions/data_files.h"
#include "platform/table/table.h"
#include "tools/sample/football_layout.h"

namespace {

// One table being filled: field references looked up once, records appended.
class Filler {
 public:
  Filler(const std::string& path, const std::vector<FieldSpec>& fields, std::string* error)
      : path_(path), error_(error) {
    // If creation or opening fails, ref_ stays negative, so ok() is false and the destructor
    // closes nothing.
    if (tbl_create(path, fields) != 0 || (ref_ = tbl_open(path)) < 0) {
      *error_ = path + ": cannot be created";
      return;
    }
    // refs_ follows the order of fields, so the index passed to text, number and blank is a
    // position in that FieldSpec list.
    for (const FieldSpec& f : fields) refs_.push_back(fld_ref(f.name));
  }
  ~Filler() {
    // tbl_close takes no table, so this table is selected first.
    if (ref_ >= 0) {
      tbl_select(ref_);
      tbl_close();
    }
  }
  // The error string is shared by all Fillers of one write_sample call, so an earlier failure also
  // makes later tables report not ok.
  bool ok() const { return ref_ >= 0 && error_->empty(); }
  void text(size_t field, const std::string& value) {
    if (fld_replace(refs_[field], value) != 0) fault("a field is missing");
  }
  void number(size_t field, double value) {
    if (fld_replace(refs_[field], value) != 0) fault("a number does not fit its field");
  }
  void blank(size_t field) {
    if (fld_replace(refs_[field], std::string_view("")) != 0) fault("a field is missing");
  }
  bool append() {
    // Once a field has failed, no record is written, so a half-filled record never reaches the
    // table; the return tells callers to stop.
    if (error_->empty() && tbl_write(0) != 0) fault("a record could not be written");
    return error_->empty();
  }
  int ref() const { return ref_; }

 private:
  void fault(const std::string& why) {
    // Keeps only the first message, so the reported file is the one where writing first went
    // wrong.
    if (error_->empty()) *error_ = path_ + ": " + why;
  }
  std::string path_;
  std::string* error_;
  int ref_ = -1;
  std::vector<int> refs_;
};

bool write_user_config(const SampleEdition& e, const std::string& dir, std::string* error) {
  Filler t(dir + user_config_name(), user_config_fields(), error);
  if (!t.ok()) return false;
  const SourceSettings& s = e.settings;
  t.text(0, s.printer);
  t.blank(1);  // a blank data drive means the drive current at start-up
  // Cents become dollars here; for example the default of 100 is written as 1.0.
  t.number(2, static_cast<double>(s.fsdollars_cents) / 100.0);
  t.text(3, s.prtfile);
  t.text(4, s.ff);
  return t.append();
}

bool write_edition_config(const SampleEdition& e, const std::string& dir, std::string* error) {
  Filler t(dir + edition_config_name(*e.edition), edition_config_fields(), error);
  if (!t.ok()) return false;
  // work_set counts from 1, so 1 selects catalog[0].
  const SampleSet& w = e.catalog[static_cast<size_t>(e.work_set - 1)];
  const SourceSettings& s = e.settings;
  t.text(0, w.name);
  t.number(2, w.first_card);
  // Field order: VALFILEn, then for segment 1 FIRSTCARD sits between them.
  const size_t letter[3] = {1, 6, 10}, beg[3] = {3, 7, 11};
  for (size_t k = 0; k < 3; ++k) {
    const SampleSegment& g = w.seg[k];
    t.text(letter[k], std::string(1, g.letter));
    t.number(beg[k], g.beg);
    t.number(beg[k] + 1, g.beg_card);
    t.number(beg[k] + 2, g.count);
  }
  t.number(14, s.pctval);
  // A positive cardssize is written in preference to quantity_records.
  t.number(15, static_cast<double>(e.cardssize > 0 ? e.cardssize : e.quantity_records));
  t.number(16, static_cast<double>(e.complete_quantities.size()));
  t.number(17, s.maxcards);
  t.number(18, s.year);
  t.number(19, s.sortorder);
  t.number(20, s.persort);
  return t.append();
}

bool write_catalog(const SampleEdition& e, const std::string& dir, std::string* error) {
  std::string path = dir + catalog_name(*e.edition);
  {
    Filler t(path, set_catalog_fields(), error);
    if (!t.ok()) return false;
    for (const SampleSet& set : e.catalog) {
      t.text(0, set.name);
      t.number(1, set.first_card);
      for (size_t k = 0; k < 3; ++k) {
        const SampleSegment& g = set.seg[k];
        // Each segment takes four consecutive fields starting at 2, so segment 3 uses fields 10 to
        // 13.
        t.text(2 + 4 * k, std::string(1, g.letter));
        t.number(3 + 4 * k, g.beg);
        t.number(4 + 4 * k, g.beg_card);
        t.number(5 + 4 * k, g.count);
      }
      t.number(14, static_cast<double>(set.total_value));
      t.number(15, static_cast<double>(set.total_cards));
      t.text(16, " ");
      t.number(17, set.year);
      t.text(18, set.maker);
      if (!t.append()) return false;
    }
    // The three catalogue indexes are built while the catalogue table is still open; the closing
    // brace then closes it before true is returned.
    for (int order = 1; order <= 3; ++order) {
      if (idx_create(dir + catalog_index_name(order, *e.edition), catalog_index_key(order), 0, 0) < 0) {
        *error = dir + catalog_index_name(order, *e.edition) + ": cannot be created";
        return false;
      }
    }
  }
  return true;
}

bool append_value(Filler& t, const SampleValue& v, bool complete) {
  t.number(0, v.player);
  t.number(1, static_cast<double>(v.base));
  // Only the complete-set layout, value_file_fields(true), has the third field.
  if (complete) t.number(2, v.old_player);
  return t.append();
}

bool write_complete_values(const std::string& path, const std::vector<SampleValue>& values,
                           std::string* error) {
  Filler t(path, value_file_fields(true), error);
  if (!t.ok()) return false;
  for (const SampleValue& v : values)
    if (!append_value(t, v, true)) return false;
  return true;
}

// Value table "1" + t, streamed segment by segment in the order the table
// holds them: every set's segment 1, then the segments 2, then the 3s.
bool write_regular_values(const SampleEdition& e, size_t t, const std::string& path, std::string* error) {
  Filler table(path, value_file_fields(false), error);
  if (!table.ok()) return false;
  // Table t holds the segments whose letter is '1' + t, so t = 0 collects the letter '1' segments.
  const char letter = static_cast<char>('1' + t);
  std::vector<SampleValue> values;
  for (size_t k = 0; k < 3; ++k) {
    for (size_t r = 0; r < e.catalog.size(); ++r) {
      const SampleSegment& g = e.catalog[r].seg[k];
      // Empty segments and segments that belong to another table are skipped.
      if (g.count == 0 || g.letter != letter) continue;
      e.cards->values_of(e, r, k, &values);
      for (const SampleValue& v : values)
        if (!append_value(table, v, false)) return false;
    }
  }
  return true;
}

// A card without copies is a blank record, as the program's own padding leaves it.
bool append_counts(Filler& t, const SampleCounts& q) {
  // A card with all five counts zero is written as blanks instead of zeros.
  bool any = q[0] || q[1] || q[2] || q[3] || q[4];
  for (size_t k = 0; k < 5; ++k) {
    if (any)
      t.number(k, q[k]);
    else
      t.blank(k);
  }
  return t.append();
}

bool write_complete_quantities(const std::string& path, const std::vector<SampleCounts>& counts,
                               std::string* error) {
  Filler t(path, quantity_file_fields(), error);
  if (!t.ok()) return false;
  for (const SampleCounts& q : counts)
    if (!append_counts(t, q)) return false;
  return true;
}

// The regular quantity table streamed set after set; the football edition's
// old layout leaves the gained runs out.
bool write_regular_quantities(const SampleEdition& e, const std::string& path, std::string* error) {
  Filler t(path, quantity_file_fields(), error);
  if (!t.ok()) return false;
  std::vector<SampleCounts> counts;
  for (size_t r = 0; r < e.catalog.size(); ++r) {
    const SampleSet& set = e.catalog[r];
    // Sets whose first segment is lettered 'C' are skipped by this table.
    if (set.seg[0].letter == 'C') continue;
    e.cards->counts_of(e, r, &counts);
    // pos runs across all segments of the set, so with a first segment of 100 cards the second
    // starts at counts[100].
    size_t pos = 0;
    for (const SampleSegment& g : set.seg) {
      for (int32_t i = 0; i < g.count; ++i, ++pos) {
        // Cards in a gained run still advance pos through the loop header, so later cards stay
        // aligned with their counts. The card number is widened to 64 bits before adding i.
        if (e.old_football_layout && in_gained_run(int64_t{g.beg_card} + i)) continue;
        if (!append_counts(t, counts[pos])) return false;
      }
    }
  }
  return true;
}

bool write_names(const std::string& path, const std::vector<SampleName>& names, std::string* error) {
  Filler t(path, player_table_fields(), error);
  if (!t.ok()) return false;
  for (const SampleName& n : names) {
    t.text(0, n.first);
    t.text(1, n.last);
    t.text(2, n.scardno);
    // dup is written as "X" or a space.
    t.text(3, n.dup ? "X" : " ");
    t.number(4, n.set1);
    t.number(5, n.set2);
    t.text(6, " ");
    if (!t.append()) return false;
  }
  return true;
}

bool write_stars(const std::string& path, const std::vector<SampleName>& stars, std::string* error) {
  Filler t(path, stars_table_fields(), error);
  if (!t.ok()) return false;
  for (const SampleName& n : stars) {
    t.text(0, n.first);
    t.text(1, n.last);
    if (!t.append()) return false;
  }
  return true;
}

bool write_personal(const SampleEdition& e, const std::string& dir, std::string* error) {
  {
    // The inner block closes the personal table before the totals table is created.
    Filler t(dir + personal_name(*e.edition), personal_file_fields(), error);
    if (!t.ok()) return false;
    for (const SamplePersonal& p : e.personal) {
      t.number(0, p.year);
      t.text(1, p.card_type);
      t.number(2, p.card_no);
      t.text(3, p.first);
      t.text(4, p.last);
      t.number(5, p.quantity);
      t.text(6, std::string(1, p.condition));
      // Line values are stored in cents and written as dollars, so 1250 becomes 12.5.
      t.number(7, static_cast<double>(p.cents) / 100.0);
      if (!t.append()) return false;
    }
  }
  Filler t(dir + personal_totals_name(*e.edition), personal_totals_fields(), error);
  if (!t.ok()) return false;
  t.number(0, static_cast<double>(e.personal_cents));
  t.number(1, static_cast<double>(e.personal_cards));
  return t.append();
}

}  // namespace

bool write_sample(const SampleEdition& e, const std::string& dir_in, std::string* error) {
  // The error must start empty, because Filler::ok and append treat any message as an earlier
  // failure.
  error->clear();
  // Adds a trailing slash unless dir is empty or already has one, so file names can be appended
  // directly.
  std::string dir = dir_in.empty() || dir_in.back() == '/' ? dir_in : dir_in + "/";
  const Edition& ed = *e.edition;
  // The user's settings are shared by every edition in the directory: a second
  // edition added beside the first keeps them.
  bool keep_user_config = std::filesystem::exists(dir + user_config_name());
  bool ok = (keep_user_config || write_user_config(e, dir, error)) && write_edition_config(e, dir, error) &&
            write_catalog(e, dir, error);
  // One regular value table is written per value_records entry, named by the characters '1', '2'
  // and so on.
  for (size_t t = 0; ok && t < e.value_records.size(); ++t)
    ok = write_regular_values(e, t, dir + value_file_name(static_cast<char>('1' + t), ed), error);
  ok = ok && write_complete_values(dir + value_file_name('C', ed), e.complete_values, error) &&
       write_regular_quantities(e, dir + quantity_name(false, ed), error) &&
       write_complete_quantities(dir + quantity_name(true, ed), e.complete_quantities, error) &&
       write_names(dir + player_table_name(ed), e.players, error) &&
       write_names(dir + set_name_table_name(ed), e.set_names, error) &&
       write_stars(dir + stars_table_name(ed), e.stars, error) && write_personal(e, dir, error);
  return ok;
}
