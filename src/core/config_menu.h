// Changing the report destination, the data drive and the form-feed setting.
#pragma once

void config_menu();
void choose_printer_port();
void enter_data_drive();
void choose_formfeed();

// Makes `letter` the data drive once the lock of its collection is held; the
// old collection's lock goes only then. When another copy of the program holds
// it, says so ("The collection on drive D: is in use by process N.") and keeps
// the data drive as it was. True when the change was made.
bool change_data_drive(char letter);
// Makes sure the current data drive's collection is locked for this run (a
// drive that was not ready when chosen may be there now). False, after saying
// which process holds it, when another copy does.
bool data_drive_lock_held();
