#include "cards/set_record.h"

#include <string>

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

void load_work_file_from_record(const SetRecordFields& f) {
  std::string name = fld_str(f.name);
  const std::size_t end = name.find_last_not_of(' ');
  name.resize(end == std::string::npos ? (name.empty() ? 0 : 1) : end + 1);
  settings.FILENAME = name;
  settings.FIRSTCARD = to_int16(fld_double(f.firstcard));
  for (int k = 0; k < 3; ++k) {
    settings.VALFILE[k] = fld_str(f.valfil[k]);
    settings.BEG_NO[k] = fld_double(f.beg[k]);
    settings.BEG_CARDS[k] = fld_double(f.begcrd[k]);
    settings.NO_CARDS[k] = fld_double(f.nocard[k]);
  }
  settings.item_noun = item_noun_for(settings.VALFILE[0]);
}
