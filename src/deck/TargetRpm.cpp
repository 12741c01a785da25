/*
 * Turns Quartz Lock, the coarse and fine pitch sliders and Invert Pitch into the motor's target
 * speed around 45 rpm.
 */
#include "deck/TargetRpm.h"

#include "deck/Platter.h"

namespace {
constexpr float Percent = 0.01f;
}  // namespace

long double TargetRpm(const PitchControls& controls) {
    if (controls.quartzLock) return 45.0L;
    const bool invert = controls.invertPitch;
    long double p = controls.pitch;
    if (invert) p = -p;
    // Example: pitch 1024 steps is 1 percent, so coarse is 45 + 0.45 = 45.45 rpm, or 44.55 when
    // inverted.
    const float coarse =
        static_cast<float>(p * SliderPercentPerStep * Percent * NominalRpm + NominalRpm);
    long double f = controls.finePitch;
    if (invert) f = -f;
    return f * SliderPercentPerStep * Percent * NominalRpm + coarse;
}
