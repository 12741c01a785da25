#pragma once
// A tempo in beats per minute tapped on the Beat button or the Tab key; Shift starts a new
// series. Runs inside the deck tick. UI thread only.

#include "deck/DeckInput.h"
#include "deck/DeckTickResult.h"

// The clock and the times taken from it are doubles: in single precision a clock of hours
// keeps only a few milliseconds, and the tempo read from it drifts with the uptime.
struct TapTempo {
    double tapClock = 0;         // seconds: the sum of all tick times handed in
    float tapCount = 0;          // taps in the current series before the present one
    double tapStartTime = 0;     // tapClock at the first tap of the series
    double lastTapTime = 0;      // tapClock at the latest tap
    double lastTapInterval = 0;  // seconds between the latest two taps
    unsigned char tapLatch = 0;  // 0 not pressed, 1 first tick of a press, 2 press continuing
};

// Seconds of silence after which a tap starts a new series.
constexpr float TapResetSeconds = 5.0f;

// One tick of dtMs milliseconds; a tap puts the tempo's text into the result. Returns true.
bool TapTempoTick(TapTempo& t, const DeckInput& input, float dtMs, DeckTickResult& result);
