#include "editions/edition.h"

#ifndef TH_EDITION
#define TH_EDITION 3
#endif

namespace {

// Edition colours are chosen so that neither the border (colour OR 24) nor the
// highlight (colour OR 120 or OR 112) comes out as the error colour (28), the
// marked highlight (126) or the deleted highlight (124): with red (4) baseball's
// bar on a line marked for deletion would look like any other bar, and its
// windows like the error box. Baseball is blue.
constexpr Edition kEditions[] = {
    {1, "TALHNDB", 1, "BBVAL", "BBCARD", "BBPLAYER.DBF", "BBSETS.DBF", "BBSTARS.DBF", "BPERSON", 3,
     "baseball"},
    {2, "TALHNDF", 2, "FBVAL", "FBCARD", "FBPLAYER.DBF", "FBSETS.DBF", "FBSTARS.DBF", "FPERSON", 2,
     "football"},
    {3, "TALHNDH", 5, "HKVAL", "HKCARD", "HKPLAYER.DBF", "HKSETS.DBF", "HKSTARS.DBF", "HPERSON", 1, "hockey"},
    {4, "TALHNDK", 6, "BKVAL", "BKCARD", "BKPLAYER.DBF", "BKSETS.DBF", "BKSTARS.DBF", "KPERSON", 1,
     "basketball"},
};

constexpr const Edition* lookup(int number) {
  for (const Edition& e : kEditions) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

constexpr bool known(int number) {
  for (const Edition& e : kEditions) {
    if (e.number == number) return true;
  }
  return false;
}

// A build for an edition that does not exist must not compile at all.
static_assert(known(TH_EDITION), "TH_EDITION must be 1, 2, 3 or 4");

}  // namespace

std::span<const Edition> all_editions() { return kEditions; }

const Edition* find_edition(int number) { return lookup(number); }

namespace {
const Edition* g_current = lookup(TH_EDITION);
}

const Edition& current_edition() { return *g_current; }

void select_edition(int number) {
  if (const Edition* e = lookup(number)) g_current = e;
}
