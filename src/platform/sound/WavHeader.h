#pragma once
// The header of a 16-bit PCM RIFF WAVE file, the one both the WAV writer and the set's
// recording build.
#include <cstddef>
#include <cstdint>

namespace sound {

constexpr std::size_t WavHeaderBytes = 44;

// Fills h[0 .. 44) for `dataBytes` bytes of 16-bit sound of `channels` channels at `rate`
// frames per second, little-endian as the format wants.
void MakeWavHeader(unsigned char* h, std::uint16_t channels, std::uint32_t rate,
                   std::uint32_t dataBytes);

}  // namespace sound
