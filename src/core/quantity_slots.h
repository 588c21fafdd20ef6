// The quantity table opened last, for the upkeep that pads it.
#pragma once

// The quantity table just opened and its five count fields (good .. mint),
// stored by whoever opens a quantity table and read by the upkeep that pads it.
struct QuantitySlots {
  int table = -1;
  int field[5] = {-1, -1, -1, -1, -1};
};
extern QuantitySlots quantity_slots;
