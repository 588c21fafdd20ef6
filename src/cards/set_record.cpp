#include "cards/set_record.h"

#include <string>

#include "cards/card_table.h"
#include "core/settings.h"
#include "platform/table/table.h"

SetRecordFields set_record_fields() {
  SetRecordFields f;
  f.name = fld_ref("FILENAME");
  f.firstcard = fld_ref("FIRSTCARD");
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    f.valfil[k] = fld_ref("SETVALFIL" + n);
    f.beg[k] = fld_ref("SETBEG" + n);
    f.begcrd[k] = fld_ref("SETBEGCRD" + n);
    f.nocard[k] = fld_ref("SETNOCARD" + n);
  }
  return f;
}

namespace {

void load_segment(const SetRecordFields& f, int k) {
  fld_get(f.valfil[k], &settings.VALFILE[k]);
  settings.BEG_NO[k] = fld_double(f.beg[k]);
  settings.BEG_CARDS[k] = fld_double(f.begcrd[k]);
}

}  // namespace

void load_placement_from_record(const SetRecordFields& f) {
  for (int k = 0; k < 3; ++k) settings.NO_CARDS[k] = fld_double(f.nocard[k]);
  SetSegment seg[3];
  const int used = used_segments(seg);  // which are in use depends on the counts alone
  for (int k = 0; k < 3; ++k) {
    if (k < used) {
      load_segment(f, k);
    } else {
      settings.VALFILE[k].clear();
      settings.BEG_NO[k] = settings.BEG_CARDS[k] = 0;
    }
  }
}

void load_work_file_from_record(const SetRecordFields& f) {
  // Into the settings' own strings, which keep their room from set to set.
  std::string& name = settings.FILENAME;
  fld_get(f.name, &name);
  const std::size_t end = name.find_last_not_of(' ');
  name.resize(end == std::string::npos ? (name.empty() ? 0 : 1) : end + 1);
  settings.FIRSTCARD = to_int16(fld_double(f.firstcard));
  for (int k = 0; k < 3; ++k) {
    load_segment(f, k);
    settings.NO_CARDS[k] = fld_double(f.nocard[k]);
  }
  settings.item_noun = item_noun_for(settings.VALFILE[0]);
}
