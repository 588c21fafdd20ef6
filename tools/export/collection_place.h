// Where the command-line tools find a collection: the folder they are given,
// the current one, or the one the tallyhound launcher keeps.
#pragma once

#include <string>

// The directory the tallyhound launcher keeps the collection in, found as the
// launcher finds it: XDG_DATA_HOME counts only when it is an absolute path.
std::string launcher_collection();
// A collection directory holds the settings table all editions share, in
// any letter case (tables copied from DOS media often arrive in lower case).
bool holds_collection(const std::string& dir);
