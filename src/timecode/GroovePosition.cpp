#include "timecode/GroovePosition.h"

#include <algorithm>
#include <bit>

namespace timecode {

namespace {

// Cursor steps allowed to reach a checked cycle: more means the carrier count slipped.
constexpr std::int64_t MaxSteps = 4096;

}  // namespace

GroovePosition::GroovePosition(const TimecodeFormat& format, const PositionTable& table)
    : format_(format), table_(table), register_(format) {}

void GroovePosition::clear() {
    locked_ = false;
    misses_ = 0;
    agreeing_ = Reassure;
}

void GroovePosition::doubt() {
    agreeing_ = 0;
}

bool GroovePosition::valid() const {
    // Two of the last sixteen bits wrong: the needle moved or the code is unreadable here.
    return locked_ && agreeing_ >= Reassure && std::popcount(misses_ & 0xffffu) <= 1;
}

bool GroovePosition::codeAt(std::int64_t index, std::uint32_t& code) {
    const std::int64_t distance = index - cursorIndex_;
    if (distance > MaxSteps || distance < -MaxSteps) return false;
    while (cursorIndex_ < index) {
        cursorCode_ = register_.forward(cursorCode_);
        ++cursorIndex_;
    }
    while (cursorIndex_ > index) {
        cursorCode_ = register_.backward(cursorCode_);
        --cursorIndex_;
    }
    code = cursorCode_;
    return true;
}

bool GroovePosition::lookUp(const BitReader& reader, std::int64_t cycle, int step, float level,
                            float doubt) {
    const int bits = format_.bits;
    const int span = bits + Confirm;
    // The newest cycle of the run: the one just read forwards, or the run's far end backwards.
    const std::int64_t top = step > 0 ? cycle : cycle + span - 1;
    std::uint32_t code = 0;
    for (int i = 0; i < bits; ++i) {
        const int b = reader.sureBit(top - i, level, doubt);
        if (b < 0) return false;
        code |= static_cast<std::uint32_t>(b) << (bits - 1 - i);
    }
    const std::optional<std::uint32_t> found = table_.find(code);
    if (!found) return false;
    std::uint32_t c = code;
    for (int i = bits; i < span; ++i) {
        c = register_.backward(c);
        // After stepping back i - bits + 1 cycles from `top`, the lowest bit is cycle top - i.
        const int b = reader.sureBit(top - i, level, doubt);
        if (b < 0 || b != ShiftRegister::oldestBit(c)) return false;
    }
    offset_ = static_cast<std::int64_t>(*found) - top;
    cursorIndex_ = *found;
    cursorCode_ = code;
    locked_ = true;
    misses_ = 0;
    agreeing_ = Reassure;
    return true;
}

void GroovePosition::bitRead(const BitReader& reader, std::int64_t cycle, int step) {
    float level = 0.0f;
    float doubt = 0.0f;
    if (!reader.threshold(level, doubt)) return;
    if (!locked_) {
        lookUp(reader, cycle, step, level, doubt);
        return;
    }
    std::uint32_t code = 0;
    bool miss = true;
    if (codeAt(cycle + offset_, code)) {
        miss = reader.bit(cycle, level) != register_.newestBit(code);
    } else {
        locked_ = false;
    }
    misses_ = (misses_ << 1) | (miss ? 1u : 0u);
    if (!miss) agreeing_ = std::min(agreeing_ + 1, static_cast<int>(Reassure));
    // A disagreeing bit, or a place in doubt: look the place up again.
    if (miss || agreeing_ < Reassure) {
        const std::int64_t before = offset_;
        const std::uint32_t kept = misses_;
        if (lookUp(reader, cycle, step, level, doubt)) {
            if (offset_ == before) misses_ = kept;  // the same place: keep the count
        } else if (std::popcount(misses_ & 0xffffu) >= 4) {
            locked_ = false;
        }
    }
}

}  // namespace timecode
