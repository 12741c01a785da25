#pragma once
// Writes 16-bit PCM as a RIFF WAVE file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

// Writes `frames` frames of interleaved samples; false when the file cannot be written.
bool WriteWavFile(const std::string& path, const std::int16_t* samples, std::size_t frames,
                  std::uint16_t channels, std::uint32_t rate);

}  // namespace sound
