/*
 * Fills the 44-byte header of a 16-bit PCM WAVE file, writing every number little-endian through
 * Put16 and Put32.
 */
#include "platform/sound/WavHeader.h"

#include <cstring>

namespace sound {

namespace {

void Put16(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* at, std::uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
}

}  // namespace

void MakeWavHeader(unsigned char* h, std::uint16_t channels, std::uint32_t rate,
                   std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // Size of the fmt chunk's body, bytes 20 to 35.
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, channels);
    Put32(h + 24, rate);
    // Byte rate and block align assume 2 bytes per sample: stereo at 44100 Hz gives 176400 and 4.
    Put32(h + 28, rate * channels * 2);
    Put16(h + 32, channels * 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

}  // namespace sound
