#pragma once
// Loading a track: the MP3 at mp3Path is converted into the forward and reversed temporary
// files, drawn as a record and opened in the player, stopped at its start. Blocks the dialog
// until it returns. Reports its own failures to the user.
#include <string>

#include "track/TrackLoadView.h"

struct Deck;

// The deck gets the track's record and its motor stops, its cue at the start.
bool LoadTrack(Deck& deck, TrackLoadView& view, const std::string& mp3Path);

// A load is running (the window's messages go on inside its message boxes).
bool TrackLoading();

// The converter's progress callback: the bar (progressBar is the TrackLoadView) at
// fraction × 100.
void ShowConversionProgress(float fraction, void* progressBar);
