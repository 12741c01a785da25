#include "platform/codec/LeadingTagSkipper.h"

namespace codec {

namespace {
bool IsTagHead(const std::uint8_t* h, std::uint64_t& tagBytes) {
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF) return false;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return false;
    std::uint64_t size = (std::uint64_t{h[6]} << 21) | (std::uint64_t{h[7]} << 14) |
                         (std::uint64_t{h[8]} << 7) | h[9];
    tagBytes = size + ((h[5] & 0x10) ? 10 : 0);
    return true;
}
}  // namespace

void LeadingTagSkipper::take(const std::uint8_t* data, std::size_t size,
                             std::vector<std::uint8_t>& audio) {
    while (size > 0) {
        switch (state_) {
            case State::Audio:
                audio.insert(audio.end(), data, data + size);
                return;
            case State::Skipping: {
                std::uint64_t n = skipLeft_ < size ? skipLeft_ : size;
                data += n;
                size -= n;
                skipLeft_ -= n;
                if (skipLeft_ == 0) state_ = State::Deciding;
                break;
            }
            case State::Deciding: {
                // A mismatch shows as soon as one of the first three bytes differs.
                while (size > 0 && headFill_ < sizeof head_) {
                    head_[headFill_++] = *data++;
                    --size;
                    if (headFill_ <= 3 && head_[headFill_ - 1] != "ID3"[headFill_ - 1]) break;
                }
                bool marker = true;
                for (std::size_t i = 0; i < headFill_ && i < 3; ++i)
                    marker = marker && head_[i] == "ID3"[i];
                if (marker && headFill_ < sizeof head_) break;  // needs more bytes to decide
                std::uint64_t tagBytes = 0;
                if (headFill_ == sizeof head_ && IsTagHead(head_, tagBytes)) {
                    headFill_ = 0;
                    skipLeft_ = tagBytes;
                    state_ = tagBytes > 0 ? State::Skipping : State::Deciding;
                } else {
                    audio.insert(audio.end(), head_, head_ + headFill_);
                    headFill_ = 0;
                    state_ = State::Audio;
                }
                break;
            }
        }
    }
}

void LeadingTagSkipper::finish(std::vector<std::uint8_t>& audio) {
    if (state_ == State::Deciding) audio.insert(audio.end(), head_, head_ + headFill_);
    headFill_ = 0;
    state_ = State::Audio;
}

}  // namespace codec
