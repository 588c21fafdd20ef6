// The personal file report: every line of the personal file in year, card
// type and card number order, with grand totals of copies and value.
#pragma once

// Builds the year/type/number index of the data-drive personal file and
// writes the report through the report channel.
void personal_file_report();
