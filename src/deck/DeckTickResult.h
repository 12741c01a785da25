#pragma once
// What a deck tick changes on the window: the pitch sliders moved by the arrow keys, the
// tapped tempo's text, the needle set down by a press on the record, where to draw the
// record, and what the jog wheel may do until the next tick. The window applies it after the tick.
#include <optional>
#include <string>

#include "audio/WheelFeed.h"

struct DeckTickResult {
    std::optional<int> pitch;      // the coarse slider's new position, clamped into its range
    std::optional<int> finePitch;  // the fine slider's new position, clamped into its range
    std::optional<std::string> bpmText;
    bool needleSetDown = false;  // the needle went down: Pick Up shows in place of Replace
    // The platter centre in pixels and the picture's client size, for the frame of this tick.
    float centreX = 0.0f;
    float centreY = 0.0f;
    int width = 0;
    int height = 0;
    // What a controller's jog wheel may do until the next tick (only for a deck with a wheel
    // feed).
    WheelFeed::Follow wheel;
};
