/*
 * Holds the deck's one Platter, starting from the defaults its fields declare.
 */
#include "deck/Platter.h"

Platter platter;
