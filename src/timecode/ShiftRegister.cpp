#include "timecode/ShiftRegister.h"

#include <bit>

namespace timecode {

namespace {

std::uint32_t Parity(std::uint32_t v) {
    return static_cast<std::uint32_t>(std::popcount(v) & 1);
}

}  // namespace

ShiftRegister::ShiftRegister(const TimecodeFormat& format)
    : ShiftRegister(format.bits, format.taps) {}

ShiftRegister::ShiftRegister(int bits, std::uint32_t taps)
    : bits_(bits),
      mask_(bits >= 32 ? 0xffffffffu : (1u << bits) - 1u),
      forwardTaps_((taps | 1u) & mask_),
      // Stepping forwards drops bit 0, which fed back through tap 0; the other taps are
      // the next register's bits one place lower, and the top bit is the fed-back bit itself.
      // So the dropped bit is the parity of those.
      backwardTaps_(((taps & mask_) >> 1) | (1u << (bits - 1))) {}

std::uint32_t ShiftRegister::forward(std::uint32_t code) const {
    return (code >> 1) | (Parity(code & forwardTaps_) << (bits_ - 1));
}

std::uint32_t ShiftRegister::backward(std::uint32_t code) const {
    return ((code << 1) & mask_) | Parity(code & backwardTaps_);
}

}  // namespace timecode
