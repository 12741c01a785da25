#pragma once
// Where on the record a register value is: built once for a format (the only time the decoder
// allocates), then read from the audio thread without locks.
//
// The values of the pressed length are grouped by their high bits: `firsts_` holds, for each
// group, where its entries start in `entries_`; an entry packs the value's low bits with its
// cycle. About 4 bytes a cycle plus 4 bytes a group (a quarter as many groups as cycles,
// rounded to a power of two): 3.7 to 4.6 MiB for the Serato pressings, 7.7 MiB for Traktor's
// side A and 12 MiB for its side B, instead of 32 MiB for an array over every 23-bit value.
// Building it steps the register twice over the pressing: about 10 ms for Serato, 20 to 50 ms
// for Traktor.
#include <cstdint>
#include <optional>
#include <vector>

#include "timecode/TimecodeFormat.h"

namespace timecode {

class PositionTable {
  public:
    explicit PositionTable(const TimecodeFormat& format);

    // The cycle (from the record's start) whose register value is `code`, if it is pressed.
    std::optional<std::uint32_t> find(std::uint32_t code) const;

    // Heap bytes held.
    std::size_t bytes() const;

  private:
    int lowBits_ = 0;                    // low bits of a value kept in its entry
    int cycleBits_ = 0;                  // bits of an entry that hold the cycle
    std::vector<std::uint32_t> firsts_;  // per group, index of its first entry; one more at the end
    std::vector<std::uint32_t> entries_;  // (low bits << cycleBits_) | cycle
};

}  // namespace timecode
