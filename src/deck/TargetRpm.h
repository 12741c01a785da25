#pragma once
// The motor's target speed from Quartz Lock, the two pitch sliders and Invert Pitch Control.
#include "deck/DeckInput.h"

// Slider units: 1/1024 percent, as a 32-bit float.
constexpr float SliderPercentPerStep = 0.0009765625f;

// Exactly 45.0 under Quartz Lock; otherwise 45 rpm changed by position/1024 percent of each
// slider (negated by Invert Pitch Control). The coarse part is rounded to a 32-bit float, the
// sum is not.
long double TargetRpm(const PitchControls& controls);
