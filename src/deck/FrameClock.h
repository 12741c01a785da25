#pragma once
// The deck's one clock: the platform's high-resolution counter, read once per tick into the
// deck's input and as MIDI messages are taken in. FrameClock measures the real time between
// two ticks from it; the jog wheel stamps its counts with it in milliseconds.
#include <cstdint>

struct FrameClock {
    float ticksPerMs = 0.0f;  // counter ticks per millisecond; 0 until the first call
    std::int64_t lastCount = 0;
    std::int64_t prevCount = 0;

    // Milliseconds since the previous call, the counter reading `count` at `frequency` ticks
    // per second (the first call: 0). Always finite and not negative, also without a counter
    // (frequency 0: then 0).
    double elapsedMs(std::int64_t count, std::int64_t frequency);
};

// The counter reading `count` at `frequency` ticks per second, in milliseconds (0 without a
// counter).
double ClockMs(std::int64_t count, std::int64_t frequency);
// The platform clock now, in milliseconds.
double ClockMsNow();
