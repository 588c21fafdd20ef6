// Quick Data Entry: one card at a time by number, written at once; the set's
// running totals are written when the user leaves.
#pragma once

void quick_entry();
