#pragma once
// The one conversion of a floating-point value to an integer used across the deck: truncate
// toward zero to 64 bits and keep the low 32. A value that is not a number, or that lies
// beyond the 64-bit range, gives 0 (so readouts and drawing stay defined with no track open,
// when lengths and positions are 0/0).
#include <cstdint>

std::int32_t TruncateToInt32(long double value);
