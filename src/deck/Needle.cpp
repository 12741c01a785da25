/*
 * Sets or clears the deck's needleLifted flag, returning false and changing nothing when it
 * already holds the asked state.
 */
#include "deck/Needle.h"

#include "deck/Deck.h"

bool PickUp(Deck& deck) {
    if (deck.needleLifted) return false;
    deck.needleLifted = true;
    return true;
}

bool Replace(Deck& deck) {
    if (!deck.needleLifted) return false;
    deck.needleLifted = false;
    return true;
}
