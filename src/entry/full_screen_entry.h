// Full Screen Data Entry: the current set twenty cards to a page; a typed
// condition applies to a card when the cursor leaves its line; Esc saves.
#pragma once

void full_screen_entry();
