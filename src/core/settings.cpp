/*
 * Keepers form a chain through outer_: each one saves the work file and noun when built and puts
 * them back when destroyed, and restore_kept_work_file restores the outermost one's copy.
 */
#include "core/settings.h"

Settings settings;

std::string item_noun_for(const std::string& valfile1) {
  return valfile1.compare(0, valfile1.size(), std::string("C"), 0, valfile1.size()) == 0 ? " SET" : "CARD";
}

namespace {
const WorkFileKeeper* g_innermost_keeper = nullptr;
}  // namespace

WorkFileKeeper::WorkFileKeeper()
    : work_(settings.work), noun_(settings.item_noun), outer_(g_innermost_keeper) {
  g_innermost_keeper = this;
}

WorkFileKeeper::~WorkFileKeeper() {
  restore();
  g_innermost_keeper = outer_;
}

void WorkFileKeeper::restore() const {
  settings.work = work_;
  settings.item_noun = noun_;
}

void restore_kept_work_file() {
  // With two nested walks this reaches the first keeper, whose copy was taken before either walk
  // began.
  const WorkFileKeeper* outermost = g_innermost_keeper;
  while (outermost && outermost->outer_) outermost = outermost->outer_;
  if (outermost) outermost->restore();
}
