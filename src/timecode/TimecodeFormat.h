#pragma once
// The timecode records and CDs the decoder reads, and what each one presses into its groove.
// Plain constants: any thread.
#include <cstdint>
#include <span>
#include <string_view>

namespace timecode {

enum class StereoChannel : std::uint8_t { Left = 0, Right = 1 };

// One pressing. The groove carries a sine carrier on both channels, 90 degrees apart, and
// one bit per carrier cycle in the height of one of the primary channel's peaks. The bits are
// the output of a linear feedback shift register, so any `bits` consecutive bits name the
// cycle they end on.
struct TimecodeFormat {
    std::string_view name;         // as given on the command line, e.g. "serato_2a"
    std::string_view description;  // for people
    double cyclesPerSecond;        // carrier frequency at 33 1/3 rpm, Hz; one bit per cycle
    int bits;                      // width of the shift register
    std::uint32_t seed;            // register value at the record's first cycle
    std::uint32_t taps;            // feedback taps; bit 0 always feeds back as well
    std::uint32_t lengthCycles;    // cycles pressed from the first one
    std::uint32_t readableCycles;  // cycles from the start whose code can be trusted
    StereoChannel primary;         // the channel whose peaks carry the bits
    // Played forwards, the secondary channel is the primary shifted by this many degrees:
    // -90 (it lags) or +90 (it leads).
    int secondaryPhaseDegrees;
    bool bitOnNegativePeak;  // the bit is in the primary's negative peak, not its positive
};

// Every known format, in a fixed order.
std::span<const TimecodeFormat> TimecodeFormats();

// The format called `name`, or nullptr when there is none by that name.
const TimecodeFormat* FindTimecodeFormat(std::string_view name);

// Seconds of the record at 33 1/3 rpm that `cycles` carrier cycles span.
inline double CyclesToSeconds(const TimecodeFormat& format, double cycles) {
    return cycles / format.cyclesPerSecond;
}

}  // namespace timecode
