#pragma once
// The timecode's mode and signal in the window's caption, after the title the load gave it
// ("REZO77 - track [timecode absolute: locked]"), so that no control of the dialog moves or
// changes. Nothing at all without timecode. UI thread only.
#include <string>

#include "deck/DeckInput.h"
#include "deck/TimecodeMode.h"

namespace ui {
class Dialog;
}
struct Deck;

// The caption's suffix for a mode and the record as the tick read it.
std::string TimecodeStatusText(TimecodeMode mode, const RecordSignal& record);

// Puts the suffix after the caption's own title, changing the caption only when the text does.
void ShowTimecodeStatus(ui::Dialog& dialog, const Deck& deck);
