#pragma once
// Measures the real time between two deck ticks on the platform's high-resolution counter.
#include <cstdint>

struct FrameClock {
    float ticksPerMs = 0.0f;  // counter ticks per millisecond; 0 until the first call
    std::int64_t lastCount = 0;
    std::int64_t prevCount = 0;

    // Milliseconds since the previous call (the first call: between two immediate reads,
    // close to 0). Always finite and not negative, also without a counter (then 0).
    double elapsedMs();
};

extern FrameClock frameClock;
