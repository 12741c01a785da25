/*
 * Checks the range on a long double, where NaN fails both comparisons, then truncates to 64 bits.
 */
#include "base/FloatToInt.h"

#include <cmath>

std::int32_t TruncateToInt32(long double value) {
    // [-2^63, 2^63) converts without overflow; NaN fails both comparisons.
    constexpr long double Limit = 9223372036854775808.0L;
    if (!(value >= -Limit && value < Limit)) return 0;
    const auto whole = static_cast<std::int64_t>(value);
    // The unsigned casts keep the low 32 bits by wrap-around: 2^32 + 5 gives 5, and -1 gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}
