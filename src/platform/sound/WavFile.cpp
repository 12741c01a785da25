#include "platform/sound/WavFile.h"

#include <cstdio>
#include <vector>

namespace sound {

namespace {

void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteWavFile(const std::string& path, const std::int16_t* samples, std::size_t frames,
                  std::uint16_t channels, std::uint32_t rate) {
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * channels * 2;
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<unsigned char> file;
    file.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) file.push_back(static_cast<unsigned char>(c));
    Put32(file, static_cast<std::uint32_t>(36 + dataBytes));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        file.push_back(static_cast<unsigned char>(c));
    Put32(file, 16);
    Put16(file, 1);  // PCM
    Put16(file, channels);
    Put32(file, rate);
    Put32(file, rate * channels * 2);
    Put16(file, channels * 2);
    Put16(file, 16);
    for (char c : {'d', 'a', 't', 'a'}) file.push_back(static_cast<unsigned char>(c));
    Put32(file, static_cast<std::uint32_t>(dataBytes));
    for (std::size_t i = 0; i < frames * channels; ++i)
        Put16(file, static_cast<std::uint16_t>(samples[i]));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace sound
