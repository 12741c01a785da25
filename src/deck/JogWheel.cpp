#include "deck/JogWheel.h"

#include <cmath>

#include "platform/sys/Clock.h"

JogWheel jogWheel;

void JogWheel::turn(int counts, int ticksPerTurn, double nowMs) {
    if (ticksPerTurn == 0) return;
    angle += 2.0 * M_PI * static_cast<double>(counts) / static_cast<double>(ticksPerTurn);
    lastCountMs = nowMs;
}

void JogWheelOffset(double angle, float radius, float& x, float& y) {
    // Only the angle within one turn matters; taking it first keeps a long session exact.
    const double a = std::fmod(angle, 2.0 * M_PI);
    x = static_cast<float>(radius * std::sin(a));
    y = static_cast<float>(radius * std::cos(a));
}

double JogWheelClockMs() {
    const std::int64_t frequency = sys::PerformanceFrequency();
    if (frequency <= 0) return 0.0;
    return static_cast<double>(sys::PerformanceCounter()) * 1000.0 / static_cast<double>(frequency);
}
