#pragma once
// Filling and configuring the main dialog's controls: the device and codec lists with their
// item data, the pitch sliders' ranges, the default radios, the Replace button and the swap
// between the progress bar and the time readouts. UI thread only.
#include <cstdint>

#include "deck/TargetRpm.h"

namespace ui {
class Dialog;
}

// Slider positions count 1/1024 of a percent.
constexpr int StepsPerPercent = 1024;

// on: the progress bar in place of the three time readouts; off: the reverse. Returns true.
bool ShowProgress(ui::Dialog& dialog, bool on);

// Lists the sound output devices (sorted), each named device carrying a copy of its id as
// item data; the default device (no id) is selected. Returns the number listed.
std::uint32_t FillDeviceList(ui::Dialog& dialog, int listId);
// Frees the id copies of the device list; returns the number of items visited.
std::uint32_t FreeDeviceListData(ui::Dialog& dialog, int listId);
// Closes the sound device and opens the one selected in the list (none: the default).
bool SelectSoundDevice(ui::Dialog& dialog, int listId);

// Lists the MP3 codecs by short name (sorted), each carrying its driver id; the last item is
// selected. Returns the number listed.
std::uint32_t FillCodecList(ui::Dialog& dialog, int listId);

// The range of the pitch slider to ±percent, keeping its position (clamped). Returns true.
bool SetPitchRange(ui::Dialog& dialog, int percent);
// 8% checked and the coarse range set; the fine slider at 0 in ±1%. Returns true.
bool InitPitchControls(ui::Dialog& dialog);
// Stereo checked, Left and Right clear. Returns true.
bool InitChannelButtons(ui::Dialog& dialog);
// Returns true.
bool HideReplaceButton(ui::Dialog& dialog);
