// F1 in full-screen entry: the keys and the condition letters.
#include "core/main_screen.h"
#include "core/services.h"
#include "entry/entry_screen.h"
#include "platform/textwin/console.h"
#include "platform/textwin/textwin.h"

namespace {

// Each entry fills the next window row, from row 0 at column 2; the 23 lines match the height of
// 23 given to wn_create below.
const char* const kHelpLines[] = {
    "Use the following keys to navigate through the data file:",
    "  UP ARROW / DOWN ARROW - Moves the cursor either up or down within",
    "    the current screen.",
    "  PAGE UP / PAGE DOWN - Pages one screen forward or backward in the",
    "    data file.",
    "  F2 - Prompts for either a card number or player name to search for",
    "    and then displays the correct screen for the card found.",
    "",
    "When the cursor is aligned with a card number that you have in your",
    "collection, type in the letter representing the card's condition.",
    "Use the space bar to delete a card.  Valid card conditions are: ",
    "  G - Good (Card showing signs of excessive wear - heavily rounded",
    "    corners, multiple creases, minor writing, tape residue)",
    "  V - Very Good (Obviously handled card - slightly rounded corners,",
    "    minor creases, loss of surface luster)",
    "  E - Excellent (Moderately worn card - rather sharp corners, no",
    "    creases, no writing, slight loss of luster on surface)",
    "  N - Near Mint (A nearly perfect card - sharp corners, barely worn",
    "    edges, slight loss of surface gloss or slightly off-center)",
    "  M - Mint (Card in perfect condition - sharp corners and edges, no",
    "    creases, no signs of wear, even borders, sharp focus)",
    "  * - Allows you to enter or edit multiple quantities of the above",
    "    conditions for each card.",
};

}  // namespace

void show_entry_help() {
  // The border is drawn in the window's own colour, where the other entry windows use
  // border_colour.
  Window* w = wn_create(0, 0, 3, 72, 23, window_colour, window_colour);
  if (!w) fatal_end(FatalMessage::kNoWindow, 0);
  int row = 0;
  for (const char* line : kHelpLines) wn_puts(w, row++, 2, line);
  vid_hidecursor();
  // Any key closes the help and is thrown away, so it never reaches the line's key loop, which
  // goes on waiting for a key.
  dos_getkey();
  wn_close(w);
}
