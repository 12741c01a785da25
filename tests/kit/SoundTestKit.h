#pragma once
// Shared set-up of the sound platform tests: a device on the manual output, buffers made and
// filled through the real buffer operations, and the frames that came out.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/ManualOutput.h"
#include "platform/sound/Sound.h"

namespace soundtest {

// A whole file's bytes (a WAV the outputs wrote, say).
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The little-endian 32-bit number at byte `at` of s.
inline std::uint32_t Le32(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

inline sound::WaveFormat Pcm16(std::uint16_t channels, std::uint32_t rate) {
    sound::WaveFormat f;
    f.wFormatTag = sound::WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * 2);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

constexpr std::uint32_t AllControls = sound::DSBCAPS_CTRLFREQUENCY | sound::DSBCAPS_CTRLPAN |
                                      sound::DSBCAPS_CTRLVOLUME | sound::DSBCAPS_GLOBALFOCUS |
                                      sound::DSBCAPS_GETCURRENTPOSITION2;

// One stereo output frame.
struct Frame {
    int left;
    int right;
};

inline Frame At(const std::vector<std::int16_t>& out, std::size_t frame) {
    return {out[2 * frame], out[2 * frame + 1]};
}

// The largest step between neighbouring samples of either channel.
inline int LargestStep(const std::vector<std::int16_t>& out) {
    int worst = 0;
    for (std::size_t i = 2; i < out.size(); ++i) {
        const int d = out[i] - out[i - 2];
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

// A device open on the manual output for the length of a test.
class ManualDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        output = &sound::UseManualOutput();
        ASSERT_EQ(sound::CreateDevice(nullptr, &device), sound::DS_OK);
    }
    void TearDown() override {
        for (auto& b : buffers)
            if (b) b.Release();
        if (device) device.Release();
        sound::UseSystemOutput();
    }

    // A buffer of `frames` frames made with flags; none when creation fails.
    sound::SoundBuffer& make(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames,
                             std::uint32_t flags = AllControls) {
        const sound::WaveFormat f = Pcm16(channels, rate);
        sound::BufferDescription d;
        d.dwSize = sound::BufferDescriptionSize;
        d.dwFlags = flags;
        d.dwBufferBytes = frames * f.nBlockAlign;
        d.lpwfxFormat = &f;
        buffers.emplace_back();
        EXPECT_EQ(device.CreateSoundBuffer(&d, &buffers.back()), sound::DS_OK);
        return buffers.back();
    }

    // Writes samples (interleaved) into the buffer from byte 0 through Lock and Unlock.
    static void fill(sound::SoundBuffer& b, const std::vector<std::int16_t>& samples,
                     std::uint32_t offset = 0) {
        void *p1 = nullptr, *p2 = nullptr;
        std::uint32_t n1 = 0, n2 = 0;
        const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
        ASSERT_EQ(b.Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), sound::DS_OK);
        const auto* src = reinterpret_cast<const std::uint8_t*>(samples.data());
        std::copy(src, src + n1, static_cast<std::uint8_t*>(p1));
        if (p2 != nullptr) std::copy(src + n1, src + n1 + n2, static_cast<std::uint8_t*>(p2));
        ASSERT_EQ(b.Unlock(p1, n1, p2, n2), sound::DS_OK);
    }

    static std::uint32_t cursor(sound::SoundBuffer& b) {
        std::uint32_t play = 0;
        EXPECT_EQ(b.GetCurrentPosition(&play, nullptr), sound::DS_OK);
        return play;
    }

    std::vector<std::int16_t> pull(std::size_t frames) { return output->pull(frames); }

    sound::ManualOutput* output = nullptr;
    sound::Device device;
    std::deque<sound::SoundBuffer> buffers;
};

}  // namespace soundtest
