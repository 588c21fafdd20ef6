/*
 * Defines the one shared record, starting empty with every slot at -1.
 */
#include "core/quantity_slots.h"

QuantitySlots quantity_slots;
