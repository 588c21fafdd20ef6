// The personal file editor: the collector's cards that belong to no catalogued
// set, listed twenty lines to a page in one of two orders.
#pragma once

// The main-menu screen: list, search, add, modify, mark and reorder the
// personal file's lines; on leaving, marked lines are removed and the file's
// totals are stored for the collection summary.
void edit_personal_file();

// Reads the page from the personal file's current record on and draws it.
// The table then stands on the record of the page's last line.
void fill_personal_page();
