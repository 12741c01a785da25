#pragma once
// Process-wide values of the application shell, fixed before or at start-up.
#include <string>

// Everything after the program name, as handed over (the arguments joined by single spaces).
extern std::string commandLine;

// Angles of the deck, all formed from the single-precision pi.
inline constexpr float Pi = 3.1415927f;
inline constexpr float TwoPi = Pi * 2.0f;
inline constexpr float HalfPi = Pi / 2.0f;
inline constexpr float QuarterPi = Pi / 4.0f;
