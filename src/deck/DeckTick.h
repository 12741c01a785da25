#pragma once
// One tick of the turntable (every 33 ms): measures the time since the previous tick, feeds
// the tap tempo, reads the deck's buttons and keys, lets the hand act, works out the platter
// speed and hands it to the player. What it changes on the window comes back in the result;
// the window draws the record after it. UI thread only.
#include "deck/DeckInput.h"
#include "deck/DeckTickResult.h"

struct Deck;

DeckTickResult DeckTick(Deck& deck, const DeckInput& input);
