#pragma once
// The platter picture of the main dialog (IDC_PLATTER): the record with its cue and play
// markers, brought up to date after every tick. UI thread only.
namespace ui {
class Dialog;
}
struct Deck;
struct DeckTickResult;

// Copies the deck's record with its markers onto the platter picture, painting only what the
// markers moved when the picture still shows the previous frame. Nothing before the first
// record.
void DrawPlatterPicture(ui::Dialog& dialog, const Deck& deck, const DeckTickResult& tick);
