#pragma once
// The program's one rule for turning a floating-point value into an integer: truncate toward
// zero to 64 bits and keep the low 32; a value that is not a number or lies beyond the 64-bit
// range gives 0.
#include <cmath>
#include <cstdint>

inline std::int32_t TruncToInt32(double value) {
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return 0;
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}
