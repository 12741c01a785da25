#pragma once
// The main dialog as the deck's controls: what the deck reads at a tick, gathered from the
// dialog's buttons, keys, sliders, check boxes and mouse, and what a tick changes on the
// dialog put back onto it. UI thread only.
#include "deck/DeckInput.h"
#include "deck/DeckTickResult.h"

namespace ui {
class Dialog;
}
struct Deck;

// The deck's input at this poll. The taps latched since the last poll count once.
DeckInput ReadDeckInput(const ui::Dialog& dialog);

// The motor's speed controls as the dialog shows them.
PitchControls ReadPitchControls(const ui::Dialog& dialog);

// Shows Pick Up or Replace, whichever the needle's state calls for.
void ShowNeedleButtons(ui::Dialog& dialog, bool needleLifted);

// Puts what the tick changed onto the dialog: the sliders the arrow keys moved, the tapped
// tempo, the needle buttons.
void ApplyDeckTick(ui::Dialog& dialog, const DeckTickResult& tick);

class TimecodeFeed;

// The timecode record as the feed last read it, on the deck's scale.
RecordSignal ReadRecordSignal(const TimecodeFeed& feed);

// A tick of the deck: reads the dialog (and the deck's timecode feed, if it has one), runs the
// tick, puts its changes back and draws the record.
void RunDeckTick(ui::Dialog& dialog, Deck& deck);
