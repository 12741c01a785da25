#include "deck/FrameClock.h"

#include <cmath>

#include "platform/sys/Clock.h"

FrameClock frameClock;

double FrameClock::elapsedMs() {
    if (ticksPerMs == 0.0f) {
        ticksPerMs = static_cast<float>(static_cast<double>(sys::PerformanceFrequency()) * 0.001);
        lastCount = sys::PerformanceCounter();
    }
    prevCount = lastCount;
    lastCount = sys::PerformanceCounter();
    // A system with no high-resolution counter reports frequency 0: no time can be measured.
    if (!(ticksPerMs > 0.0f)) return 0.0;
    const double ms = static_cast<double>(lastCount - prevCount) / ticksPerMs;
    return std::isfinite(ms) && ms > 0.0 ? ms : 0.0;
}
