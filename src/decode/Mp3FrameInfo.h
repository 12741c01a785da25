#pragma once
// The first frame header of an MP3 file.
#include <cstdint>

struct Mp3FrameInfo {
    std::uint8_t version = 0;  // 1 MPEG-1, 2 MPEG-2 (and 2.5)
    std::uint8_t layer = 0;    // 1, 2, 3 (4 for the reserved code)
    std::uint8_t channelMode = 0;
    std::uint8_t modeExtension = 0;
    std::uint8_t emphasis = 0;
    std::uint32_t channels = 0;
    std::uint32_t bitRate = 0;     // bits per second
    std::uint32_t sampleRate = 0;  // Hz
    std::uint32_t frameLength = 0;
    std::uint8_t crcProtected = 0;
    std::uint8_t padding = 0;
    std::uint8_t privateBit = 0;
    std::uint8_t copyright = 0;
    std::uint8_t original = 0;
};
