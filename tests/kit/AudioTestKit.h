#pragma once
// Shared set-up of the audio tests: the sound device open on the manual output, PCM files
// written for a test, and the file frame that the output is playing.
//
// Frame-coded files: frame n of the track holds left = (n % 16384) * 2 - 16384 (a ramp) and
// right = (n / 16384) * 64 - 16000 (the ramp's number). Played at 44100 Hz, the samples pass
// through untouched, so each output frame tells which file frame it is, except during a fade
// (and, where the kernel resamples, within a few dozen frames of a ramp's restart).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/SoundDevice.h"
#include "platform/sound/ManualOutput.h"
#include "platform/sys/DebugOutput.h"

namespace audiotest {

constexpr std::uint32_t TickFrames = 1455;  // 33 ms at 44100 Hz

inline std::vector<std::int16_t> FrameCoded(std::uint32_t frames) {
    std::vector<std::int16_t> s(2 * static_cast<std::size_t>(frames));
    for (std::uint32_t n = 0; n < frames; ++n) {
        s[2 * n] = static_cast<std::int16_t>(static_cast<int>(n % 16384) * 2 - 16384);
        s[2 * n + 1] = static_cast<std::int16_t>(static_cast<int>(n / 16384) * 64 - 16000);
    }
    return s;
}

// The same frames, last first (stereo).
inline std::vector<std::int16_t> Reversed(const std::vector<std::int16_t>& s) {
    std::vector<std::int16_t> r(s.size());
    const std::size_t frames = s.size() / 2;
    for (std::size_t n = 0; n < frames; ++n) {
        r[2 * (frames - 1 - n)] = s[2 * n];
        r[2 * (frames - 1 - n) + 1] = s[2 * n + 1];
    }
    return r;
}

// The file frame heard at output frame i of a frame-coded track; -1 where it cannot be told.
inline long FrameHeard(const std::vector<std::int16_t>& out, std::size_t i) {
    const int left = out[2 * i], right = out[2 * i + 1];
    if ((left + 16384) % 2 != 0 || (right + 16000) % 64 != 0) return -1;
    return static_cast<long>((right + 16000) / 64) * 16384 + (left + 16384) / 2;
}

// A test with the sound device open on the manual output and a folder for its files.
class ManualSound : public ::testing::Test {
  protected:
    void SetUp() override {
        output = &sound::UseManualOutput();
        ASSERT_TRUE(OpenSoundDevice({}));
        dir = std::filesystem::path(::testing::TempDir()) /
              ("rezo77_audio_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        CloseSoundDevice();
        sound::UseSystemOutput();
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    std::string write(const std::string& name, const std::vector<std::int16_t>& samples) {
        return writeBytes(name, reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    }
    std::string writeBytes(const std::string& name, const char* bytes, std::size_t count) {
        const std::string path = (dir / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        if (count > 0) std::fwrite(bytes, 1, count, f);
        std::fclose(f);
        return path;
    }

    std::vector<std::int16_t> pull(std::size_t frames) { return output->pull(frames); }

    sound::ManualOutput* output = nullptr;
    std::filesystem::path dir;
};

}  // namespace audiotest
