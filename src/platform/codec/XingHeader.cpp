#include "platform/codec/XingHeader.h"

namespace codec {

namespace {
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
}  // namespace

std::uint32_t Layer3FrameSamples(const std::uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const unsigned version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const unsigned layer = (h[1] >> 1) & 3;    // 1 is Layer III
    if (version == 1 || layer != 1) return 0;
    return version == 3 ? 1152 : 576;
}

std::uint32_t Layer3FrameBytes(const std::uint8_t* h) {
    const std::uint32_t samples = Layer3FrameSamples(h);
    if (samples == 0) return 0;
    // kbit/s by bit-rate index: MPEG-1, then MPEG-2 and 2.5 (Layer III).
    static const std::uint16_t kbits[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const std::uint32_t rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const unsigned version = (h[1] >> 3) & 3;
    const unsigned rateIndex = (h[2] >> 2) & 3;
    const std::uint32_t kbit = kbits[version == 3 ? 0 : 1][h[2] >> 4];
    if (kbit == 0 || rateIndex == 3) return 0;
    const std::uint32_t padding = (h[2] >> 1) & 1;
    return samples / 8 * kbit * 1000 / rates[version][rateIndex] + padding;
}

bool ParseXingHeader(const std::uint8_t* data, std::size_t size, XingHeader& header) {
    if (size < 4 || Layer3FrameSamples(data) == 0) return false;
    const bool mpeg1 = ((data[1] >> 3) & 3) == 3;
    const bool crc = (data[1] & 1) == 0;
    const bool mono = (data[3] >> 6) == 3;
    // The tag sits where the side information of an audio frame would end. LAME counts the
    // side information without the CRC even in a CRC-protected frame, so the tag then stands
    // two bytes before that end; other encoders may count the CRC: both places are looked at.
    const std::size_t sideEnd = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    const auto isTag = [data, size](std::size_t at) {
        if (at + 8 > size) return false;
        const std::uint32_t id = BigEndian32(data + at);
        return id == BigEndian32(reinterpret_cast<const std::uint8_t*>("Xing")) ||
               id == BigEndian32(reinterpret_cast<const std::uint8_t*>("Info"));
    };
    std::size_t at = sideEnd;
    if (!isTag(at)) {
        if (!crc || !isTag(sideEnd + 2)) return false;
        at = sideEnd + 2;
    }
    XingHeader parsed;
    const std::uint32_t flags = BigEndian32(data + at + 4);
    at += 8;
    if (flags & 1) {
        if (at + 4 > size) return false;
        parsed.frames = BigEndian32(data + at);
        at += 4;
    }
    if (flags & 2) at += 4;    // stream bytes
    if (flags & 4) at += 100;  // seek table
    if (flags & 8) at += 4;    // quality
    // LAME extension: 9 bytes of encoder name, then at +21 the 12-bit delay and 12-bit padding.
    if (parsed.frames > 0 && at + 24 <= size) {
        parsed.encoderDelay = (std::uint32_t{data[at + 21]} << 4) | (data[at + 22] >> 4);
        parsed.padding = ((std::uint32_t{data[at + 22]} & 0x0F) << 8) | data[at + 23];
        parsed.hasGapless = true;
    }
    header = parsed;
    return true;
}

}  // namespace codec
