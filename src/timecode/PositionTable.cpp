#include "timecode/PositionTable.h"

#include <algorithm>
#include <bit>

#include "timecode/ShiftRegister.h"

namespace timecode {

PositionTable::PositionTable(const TimecodeFormat& format) {
    const ShiftRegister reg(format);
    const std::uint32_t length = format.lengthCycles;
    cycleBits_ = static_cast<int>(std::bit_width(length));
    // About four entries a group: few compares on a look-up, a small group index.
    int groupBits = std::max(1, cycleBits_ - 2);
    if (groupBits > format.bits) groupBits = format.bits;
    lowBits_ = format.bits - groupBits;
    if (lowBits_ + cycleBits_ > 32) {
        lowBits_ = 32 - cycleBits_;
        groupBits = format.bits - lowBits_;
    }
    const std::uint32_t groups = 1u << groupBits;
    firsts_.assign(groups + 1, 0);
    entries_.resize(length);

    // Two passes over the sequence: count each group, then place each value (a counting sort;
    // stepping the register again is cheaper than keeping every value).
    std::uint32_t code = format.seed;
    for (std::uint32_t i = 0; i < length; ++i) {
        ++firsts_[(code >> lowBits_) + 1];
        code = reg.forward(code);
    }
    for (std::uint32_t g = 0; g < groups; ++g) firsts_[g + 1] += firsts_[g];
    std::vector<std::uint32_t> fill(firsts_.begin(), firsts_.end() - 1);
    const std::uint32_t lowMask = (1u << lowBits_) - 1u;
    code = format.seed;
    for (std::uint32_t i = 0; i < length; ++i) {
        entries_[fill[code >> lowBits_]++] = ((code & lowMask) << cycleBits_) | i;
        code = reg.forward(code);
    }
}

std::optional<std::uint32_t> PositionTable::find(std::uint32_t code) const {
    const std::uint32_t group = code >> lowBits_;
    if (group + 1 >= firsts_.size()) return std::nullopt;
    const std::uint32_t low = code & ((1u << lowBits_) - 1u);
    const std::uint32_t cycleMask = (1u << cycleBits_) - 1u;
    for (std::uint32_t i = firsts_[group]; i < firsts_[group + 1]; ++i) {
        if ((entries_[i] >> cycleBits_) == low) return entries_[i] & cycleMask;
    }
    return std::nullopt;
}

std::size_t PositionTable::bytes() const {
    return (firsts_.capacity() + entries_.capacity()) * sizeof(std::uint32_t);
}

}  // namespace timecode
