// The rising and falling stars: two lists of twenty players side by side.
#pragma once

// The main-menu screen: shows both lists until the user presses a key.
void view_stars();
