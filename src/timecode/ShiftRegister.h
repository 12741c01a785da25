#pragma once
// The linear feedback shift register that writes a pressing's bits, stepped either way along
// the groove. Forwards, the new bit enters at the top (bit `bits - 1`), so the top bit of the
// register at cycle n is the bit pressed at cycle n and the bottom bit the one pressed
// `bits - 1` cycles earlier. Pure arithmetic: any thread.
#include <cstdint>

#include "timecode/TimecodeFormat.h"

namespace timecode {

class ShiftRegister {
  public:
    explicit ShiftRegister(const TimecodeFormat& format);
    ShiftRegister(int bits, std::uint32_t taps);

    // The register one cycle further into the record.
    std::uint32_t forward(std::uint32_t code) const;
    // The register one cycle nearer the record's start; backward(forward(c)) == c.
    std::uint32_t backward(std::uint32_t code) const;
    // The bit pressed at the cycle this register value names.
    int newestBit(std::uint32_t code) const { return static_cast<int>(code >> (bits_ - 1)) & 1; }
    // The bit pressed `bits - 1` cycles before the one this register value names.
    static int oldestBit(std::uint32_t code) { return static_cast<int>(code & 1u); }

    int bits() const { return bits_; }
    std::uint32_t mask() const { return mask_; }

  private:
    int bits_;
    std::uint32_t mask_;
    std::uint32_t forwardTaps_;   // taps with bit 0, applied to the old register
    std::uint32_t backwardTaps_;  // the same taps seen from the register one cycle later
};

}  // namespace timecode
