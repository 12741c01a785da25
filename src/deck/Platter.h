#pragma once
// The one platter of the deck: motor, cue point, speed and the latches of the one-shot
// presses, and the hand's hold on the record. Recomputed by the deck tick every 33 ms; UI
// thread only.
#include <cstdint>

// The speed at which a track plays at its own sample rate (also the Quartz Lock speed).
constexpr float NominalRpm = 45.0f;
// Growth of the speed offset while Nudge (faster) or Twist (slower) is held, rpm per second.
constexpr float NudgeRate = 1.125f;
constexpr float TwistRate = -0.9f;
// Added to the pitch keys' step on every tick a pitch arrow key is held, slider units.
constexpr std::int32_t PitchKeyStepIncrement = 2;

struct Platter {
    bool motorOn = false;
    float cuePoint = 0.0f;    // fraction of the track, 0 start .. 1 end
    float platterRpm = 0.0f;  // signed speed handed to the player in the latest tick
    float nudgeRpm = 0.0f;    // offset built up while Nudge or Twist is held
    std::int32_t pitchKeyStep = 0;
    bool startLatch = false;
    bool setCueLatch = false;
    bool clearCueLatch = false;
    bool cueLatch = false;
    // The hand: 0 button up, 1 first tick of a press, 2 held for more than one tick.
    std::int8_t pressPhase = 0;
    bool handOnPlatter = false;  // the current press grabbed the record
    float lastHandX = 0.0f;      // cursor offset from the centre at the previous hand step,
    float lastHandY = 0.0f;      // pixels, x rightwards and y upwards
};
