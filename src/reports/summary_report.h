// The collection summary: every card set with the cards held and their value,
// the personal file, and grand totals, from the stored per-set totals.
#pragma once

// Asks for the order (set year newest first, oldest first, or card type) and
// writes the summary through the report channel. Esc at the question abandons.
void summary_report();

// The summary in one order (1, 2 or 3) without the question; summary_report
// calls it once the order is chosen.
void write_summary(int order);
