#pragma once
// The info frame that LAME (and others) put first in an MP3: a Layer III frame without audio
// carrying "Xing" (VBR) or "Info" (CBR), the number of audio frames that follow and, in the
// LAME extension, the encoder delay and padding in samples. Decoders skip this frame, then
// leave out the delay (plus the 529-sample delay of the decoder's filter bank) at the start
// and the padding at the end, so that the PCM is the track as it was encoded.
#include <cstddef>
#include <cstdint>

namespace codec {

struct XingHeader {
    std::uint32_t frames = 0;        // audio frames after this one (0: not given)
    std::uint32_t encoderDelay = 0;  // samples per channel
    std::uint32_t padding = 0;       // samples per channel
    bool hasGapless = false;         // frames and the LAME delay/padding are known
};

// Samples per channel that a Layer III decoder's output lags behind the encoder's input.
constexpr std::uint32_t DecoderDelaySamples = 529;

// True when the complete frame in data[0, size) is an info frame; header describes it.
bool ParseXingHeader(const std::uint8_t* data, std::size_t size, XingHeader& header);

// Bytes of the whole Layer III frame that starts with this 4-byte header, 0 when the bytes
// are no Layer III header or the frame is free format (its length is not in the header).
std::uint32_t Layer3FrameBytes(const std::uint8_t* header);

// Samples per channel of one Layer III frame with this 4-byte header (1152 or 576), 0 when
// the bytes are no Layer III header.
std::uint32_t Layer3FrameSamples(const std::uint8_t* header);

}  // namespace codec
