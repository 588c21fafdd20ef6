// The two ends of a run: loading the configuration at start, writing it back at exit.
#pragma once

// Makes the program directory current, loads both configuration tables into
// Settings, allocates the card table and draws the main screen. From then on
// a lost terminal ends the run through save_settings, with status 1.
void start_up(int argc, char** argv);
// Reads record 1 of the selected edition configuration table into Settings,
// as every start does; a field it lacks is refused (refuse_and_end) before
// anything is taken from the record. The import tool reads it the same way,
// so that it sees the work file and the lengths as the program sees them.
void read_settings_record();
// Closes the main screen windows, writes both configuration tables entirely
// from memory and releases the card table.
void save_settings();
