#include "core/settings.h"

Settings settings;

std::string item_noun_for(const std::string& valfile1) {
  return valfile1.compare(0, valfile1.size(), std::string("C"), 0, valfile1.size()) == 0 ? " SET" : "CARD";
}
