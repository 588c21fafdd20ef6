/*
 * Defines the single card table shared by the whole run, starting empty.
 */
#include "core/card_memory.h"

CardTable card_table;
