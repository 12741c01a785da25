#include "deck/TapTempo.h"

#include <cstdio>

bool TapTempoTick(TapTempo& t, const DeckInput& input, float dtMs, DeckTickResult& result) {
    t.tapClock = t.tapClock + dtMs * 0.001;

    const bool pressed = input.beatButton || (input.windowActive && input.tabKey);
    if (!pressed) {
        t.tapLatch = 0;
        return true;
    }
    // Shift counts here whether the window is active or not.
    if (input.shiftKey) t.tapCount = 0;
    if (t.tapLatch < 2) ++t.tapLatch;
    if (t.tapLatch != 1) return true;

    const double interval = t.tapClock - t.lastTapTime;
    // A gap of at least twice the previous one, or of more than five seconds, starts anew.
    if (interval >= 2.0 * t.lastTapInterval || interval > TapResetSeconds) t.tapCount = 0;
    t.lastTapInterval = interval;

    char text[256];
    if (t.tapCount == 0) {
        t.tapStartTime = t.tapClock;
        std::snprintf(text, sizeof text, "0.0 bpm ");
    } else {
        const double bpm = 60.0 / ((t.tapClock - t.tapStartTime) / t.tapCount);
        std::snprintf(text, sizeof text, "%.1f bpm ", bpm);
    }
    result.bpmText = text;

    t.tapCount = t.tapCount + 1.0f;
    t.lastTapTime = t.tapClock;
    return true;
}
