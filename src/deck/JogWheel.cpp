#include "deck/JogWheel.h"

#include <cmath>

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
