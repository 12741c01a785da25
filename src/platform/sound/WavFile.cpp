/*
 * Builds the whole WAVE file in memory, MakeWavHeader's header followed by each sample as two
 * little-endian bytes, then writes it with one fwrite.
 */
#include "platform/sound/WavFile.h"

#include <cstdio>
#include <vector>

#include "platform/sound/WavHeader.h"

namespace sound {

bool WriteWavFile(const std::string& path, const std::int16_t* samples, std::size_t frames,
                  std::uint16_t channels, std::uint32_t rate) {
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * channels * 2;
    // The RIFF size field holds 36 plus the data size in 32 bits, so larger data is refused.
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<unsigned char> file(WavHeaderBytes + dataBytes);
    MakeWavHeader(file.data(), channels, rate, static_cast<std::uint32_t>(dataBytes));
    unsigned char* at = file.data() + WavHeaderBytes;
    for (std::size_t i = 0; i < frames * channels; ++i) {
        // The unsigned cast keeps the two's-complement bits: -2 is written as FE FF.
        const auto v = static_cast<std::uint16_t>(samples[i]);
        *at++ = static_cast<unsigned char>(v);
        *at++ = static_cast<unsigned char>(v >> 8);
    }

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // A failed close also counts as failure, since buffered bytes may not have reached the file.
    return std::fclose(f) == 0 && written;
}

}  // namespace sound
