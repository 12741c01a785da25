#include "timecode/TimecodeFormat.h"

#include <array>

namespace timecode {

namespace {

// Facts of the pressings as published in public format notes. Columns:
//   name, description,
//   carrier Hz at 33 1/3 rpm, register bits, seed, taps,
//   length in cycles, trusted cycles,
//   primary channel, secondary's phase in degrees, bit on the negative peak.
// The Serato pressings: right channel primary, left lagging by 90 degrees, bits in the
// positive peaks. The Traktor Scratch pressings: left channel primary, right leading by
// 90 degrees, bits in the negative peaks.
constexpr std::array<TimecodeFormat, 5> Formats = {{
    {"serato_2a", "Serato Control Vinyl 2nd edition, side A", 1000.0, 20, 0x59017, 0x361e4, 712000,
     707000, StereoChannel::Right, -90, false},
    {"serato_2b", "Serato Control Vinyl 2nd edition, side B", 1000.0, 20, 0x8f3c6, 0x4f0d8, 922000,
     917000, StereoChannel::Right, -90, false},
    {"serato_cd", "Serato Control CD", 1000.0, 20, 0xd8b40, 0x34d54, 950000, 940000,
     StereoChannel::Right, -90, false},
    {"traktor_a", "Traktor Scratch 1st edition, side A", 2000.0, 23, 0x134503, 0x041040, 1500000,
     1480000, StereoChannel::Left, 90, true},
    {"traktor_b", "Traktor Scratch 1st edition, side B", 2000.0, 23, 0x32066c, 0x041040, 2110000,
     2090000, StereoChannel::Left, 90, true},
}};

}  // namespace

std::span<const TimecodeFormat> TimecodeFormats() {
    return Formats;
}

const TimecodeFormat* FindTimecodeFormat(std::string_view name) {
    for (const TimecodeFormat& format : Formats) {
        if (format.name == name) return &format;
    }
    return nullptr;
}

}  // namespace timecode
