#pragma once
// Loading a track: the MP3 at mp3Path is converted into the forward and reversed temporary
// files, drawn as a record and opened in the player, stopped at its start. Blocks the dialog
// until it returns. Reports its own failures to the user.
#include <string>

namespace ui {
class Dialog;
}

bool LoadTrack(ui::Dialog& dialog, const std::string& mp3Path);

// A load is running (the window's messages go on inside its message boxes).
bool TrackLoading();

// The converter's progress callback: the bar (the dialog's IDC_PROGRESS; progressBar is the
// dialog) at fraction × 100.
void ShowConversionProgress(float fraction, void* progressBar);
