/*
 * Turns counter readings into milliseconds: FrameClock keeps the previous reading so each call
 * yields the gap since the last one, while ClockMs converts a single reading.
 */
#include "deck/FrameClock.h"

#include <cmath>

#include "platform/sys/Clock.h"

double FrameClock::elapsedMs(std::int64_t count, std::int64_t frequency) {
    // The first call caches the rate and sets lastCount to count, so its gap is 0; with frequency
    // 0 this repeats every call.
    if (ticksPerMs == 0.0f) {
        ticksPerMs = static_cast<float>(static_cast<double>(frequency) * 0.001);
        lastCount = count;
    }
    prevCount = lastCount;
    lastCount = count;
    // A system with no high-resolution counter reports frequency 0: no time can be measured.
    if (!(ticksPerMs > 0.0f)) return 0.0;
    const double ms = static_cast<double>(lastCount - prevCount) / ticksPerMs;
    // A reading behind the previous one gives 0, not a negative gap.
    return std::isfinite(ms) && ms > 0.0 ? ms : 0.0;
}

double ClockMs(std::int64_t count, std::int64_t frequency) {
    if (frequency <= 0) return 0.0;
    return static_cast<double>(count) * 1000.0 / static_cast<double>(frequency);
}

double ClockMsNow() {
    return ClockMs(sys::PerformanceCounter(), sys::PerformanceFrequency());
}
