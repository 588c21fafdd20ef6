// Choosing the current work file from the set catalogue, fifteen sets a page
// in one of the catalogue's three display orders.
#pragma once

// Main-menu screen: lists the plain catalogue, copies the chosen set into the
// work file of `settings` (and item_noun) on Enter, keeps it on Esc. F2..F4
// change SORTORDER at once, whichever key leaves. Returns with the work-file
// box open again showing the work file, the banner on the status line and the
// catalogue closed.
void select_work_file();
