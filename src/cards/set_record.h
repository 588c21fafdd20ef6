// A catalogue record as a work file: the fields that describe a set, and the
// copy of one record into the work file of the settings. The set list, the
// selected-sets report run and the update of all totals all make a catalogue
// record the work file this way.
#pragma once

struct SetRecordFields {
  int name = -1, firstcard = -1;
  int valfil[3] = {-1, -1, -1}, beg[3] = {-1, -1, -1}, begcrd[3] = {-1, -1, -1}, nocard[3] = {-1, -1, -1};
};

// Looks the fields up on the selected catalogue.
SetRecordFields set_record_fields();

// Copies the selected catalogue's current record into the work file: FILENAME
// without its trailing blanks (a name of blanks keeps one, so that it still
// finds its record by prefix), FIRSTCARD truncated to 16 bits, the segments as
// stored, and item_noun by the value-file letter of segment 1.
void load_work_file_from_record(const SetRecordFields& f);

// Copies only what places the set's counts and values from the selected
// catalogue's current record: the three card counts, and the value-file
// letter, first value and first quantity of the segments in use (those of
// the other segments read blank: no rule looks at them). A walk over every
// set reads the whole record only for the sets it works on.
void load_placement_from_record(const SetRecordFields& f);
