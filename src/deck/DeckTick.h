#pragma once
// One tick of the turntable (every 33 ms): measures the time since the previous tick, feeds
// the tap tempo, polls the deck's buttons and keys, lets the hand act, works out the platter
// speed, hands it to the player and draws the record. UI thread only.

namespace ui {
class Dialog;
}

void DeckTick(ui::Dialog& dialog);
