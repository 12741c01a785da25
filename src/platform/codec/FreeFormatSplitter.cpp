#include "platform/codec/FreeFormatSplitter.h"

#include <algorithm>

#include "platform/codec/XingHeader.h"

namespace codec {

namespace {
// The longest free-format frame searched for: 640 kbit/s at 32 kHz, with room to spare.
constexpr std::size_t LongestFrame = 3456;
constexpr std::size_t HeaderBytes = 4;

bool Padded(const std::uint8_t* h) {
    return (h[2] & 0x02) != 0;
}
}  // namespace

bool FreeFormatSplitter::IsFreeFormatHeader(const std::uint8_t* h) {
    const unsigned version = (h[1] >> 3) & 3;
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && version != 1 && ((h[1] >> 1) & 3) == 1 &&
           (h[2] >> 4) == 0 && ((h[2] >> 2) & 3) != 3;
}

FreeFormatSplitter::Verdict FreeFormatSplitter::FirstFrameKind(const std::uint8_t* data,
                                                               std::size_t size, bool atEnd,
                                                               std::size_t* firstFrame) {
    if (firstFrame != nullptr) *firstFrame = 0;
    for (std::size_t at = 0; at + HeaderBytes <= size; ++at) {
        const std::uint8_t* h = data + at;
        if (h[0] != 0xFF) continue;
        const std::uint32_t length = Layer3FrameBytes(h);
        if (length > 0) {
            if (at + length + HeaderBytes > size)
                return atEnd ? Verdict::FixedLength : Verdict::NeedMore;
            const std::uint8_t* n = h + length;
            if (n[0] == 0xFF && (n[1] & 0xFE) == (h[1] & 0xFE) && (n[2] & 0x0C) == (h[2] & 0x0C) &&
                Layer3FrameBytes(n) > 0) {
                if (firstFrame != nullptr) *firstFrame = at;
                return Verdict::FixedLength;
            }
            continue;
        }
        if (!IsFreeFormatHeader(h)) continue;
        // A splitter that starts here learns a length only when headers of the kind follow.
        FreeFormatSplitter trial;
        trial.bytes_.assign(h, data + size);
        if (trial.learnLength(atEnd)) return Verdict::FreeFormat;
        if (!atEnd && size - at <= 2 * (LongestFrame + 1) + HeaderBytes) return Verdict::NeedMore;
    }
    return atEnd ? Verdict::FixedLength : Verdict::NeedMore;
}

// The same sync, version, layer and protection, free format at the same rate, the same mode.
bool FreeFormatSplitter::sameKind(std::size_t at) const {
    const std::uint8_t* h = bytes_.data() + at;
    return h[0] == kind_[0] && h[1] == kind_[1] && (h[2] & 0xFC) == (kind_[2] & 0xFC) &&
           (h[3] & 0xC0) == (kind_[3] & 0xC0);
}

void FreeFormatSplitter::take(const std::uint8_t* data, std::size_t size, const FrameSink& sink) {
    bytes_.insert(bytes_.end(), data, data + size);
    split(false, sink);
}

void FreeFormatSplitter::finish(const FrameSink& sink) {
    split(true, sink);
}

bool FreeFormatSplitter::learnLength(bool atEnd) {
    const std::uint8_t* first = bytes_.data() + start_;
    std::copy(first, first + HeaderBytes, kind_);
    const std::size_t end = bytes_.size();
    for (std::size_t next = start_ + HeaderBytes + 1; next + HeaderBytes <= end; ++next) {
        if (next - start_ > LongestFrame + 1) return false;
        if (!sameKind(next)) continue;
        const std::size_t length = next - start_ - (Padded(first) ? 1 : 0);
        // A third header one length further on confirms it; at the end of the stream the
        // second header alone has to do.
        const std::size_t third = next + length + (Padded(bytes_.data() + next) ? 1 : 0);
        if (third + HeaderBytes > end) {
            if (!atEnd) return false;
        } else if (!sameKind(third)) {
            continue;
        }
        frameBytes_ = length;
        return true;
    }
    return false;
}

void FreeFormatSplitter::split(bool atEnd, const FrameSink& sink) {
    for (;;) {
        if (start_ + HeaderBytes > bytes_.size()) break;
        const std::uint8_t* h = bytes_.data() + start_;
        const bool header = frameBytes_ == 0 ? IsFreeFormatHeader(h) : sameKind(start_);
        if (!header) {
            ++start_;  // junk: look for the next header
            continue;
        }
        if (frameBytes_ == 0 && !learnLength(atEnd)) {
            // Not enough bytes yet to learn the length; or no length to learn from this header
            // (at the end, or when no header of its kind follows within a frame's reach).
            const bool hopeless =
                atEnd || bytes_.size() - start_ > 2 * (LongestFrame + 1) + HeaderBytes;
            if (!hopeless) break;
            ++start_;
            continue;
        }
        const std::size_t size = frameBytes_ + (Padded(h) ? 1 : 0);
        if (start_ + size > bytes_.size()) break;  // the frame is not whole yet
        sink(bytes_.data() + start_, size);
        start_ += size;
    }
    // Let go of what has been handed out.
    if (start_ > 0 && (start_ > 65536 || start_ == bytes_.size())) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    if (atEnd) {
        bytes_.clear();
        start_ = 0;
    }
}

}  // namespace codec
