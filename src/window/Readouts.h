#pragma once
// The six readouts that follow the deck: speed, coarse and fine pitch, elapsed, remaining
// and total time. Run on every timer tick after the deck tick. UI thread only.
#include <cstdint>
#include <string>

namespace ui {
class Dialog;
}

// Replaces the control's text only when it differs byte for byte from the current one (as
// read back, at most 255 characters).
void SetTextIfChanged(ui::Dialog& dialog, int controlId, const std::string& text);

// "H:MM:SS" of whole seconds, hours unpadded, divisions truncating toward zero.
std::string FormatTime(std::int32_t seconds);

struct TimeTexts {
    std::string elapsed, remaining, total;
};
// The three time texts for a track of lengthSeconds at its own speed, played at targetRpm,
// at position (fraction 0..1). Each step is rounded to a 32-bit float; a length that is not
// a number counts as 0.
TimeTexts FormatTimeReadouts(long double targetRpm, double lengthSeconds, double position);

// The player's real speed in rpm, and the two sliders in percent. Returns true.
bool UpdateSpeedReadouts(ui::Dialog& dialog);
// Under timecode: the record's real speed in rpm (45 = its nominal speed), the coarse pitch
// text the percent from it, the fine one the slider (which does nothing meanwhile).
bool UpdateSpeedReadouts(ui::Dialog& dialog, float recordRpm);
// Elapsed, remaining and total time at the speed the sliders ask for. Returns true.
bool UpdateTimeReadouts(ui::Dialog& dialog);
// The same at `targetRpm`: under timecode the track's own time (45 rpm), which in absolute mode
// is the needle's place on the record.
bool UpdateTimeReadouts(ui::Dialog& dialog, long double targetRpm);
