#pragma once
// The base of the acceptance tests: one scripted session per test and a scratch folder for
// reference PCM. When a test fails, what the session played is kept next to the temporary
// folder (<tmp>/rezo77-<Suite>.<Test>-actual.wav, with its log) and the path is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ScriptedSession.h"

namespace acceptance {

// Frames at a start or a jump where the declick ramps (128 frames in, 128 out) may differ.
constexpr std::int64_t Ramp = 256;
// The bound on the signal-to-noise ratio of a played body against the decoded one. At the
// track's own rate the device plays the decoded samples themselves: measured bit-exact on the
// fixtures (reported as 200 dB), 85 dB when an earlier mixer rounded to the next 16-bit step.
// The bound lets that one step of rounding pass and nothing that can be heard.
constexpr double MinSnrDb = 80.0;

// Checks that from virtual time t on the device plays `ref` from its frame `from`, for `frames`
// frames: the best alignment is exactly there, and the sound after the declick ramp is the
// decoded sound. Returns the signal-to-noise ratio.
inline double ExpectPlaysFrom(const Sound& out, const Sound& ref, double t, std::int64_t from,
                              std::int64_t frames, const std::string& what) {
    const std::int64_t expectedLag = FrameAt(t) - from;
    const std::int64_t lag =
        BestLag(out, ref, from + Ramp, std::min<std::int64_t>(2048, frames - Ramp),
                expectedLag - 2000, expectedLag + 2000);
    EXPECT_EQ(lag, expectedLag) << what << ": the sound is " << lag - expectedLag
                                << " frames off the tick";
    const double snr = SnrDb(out, ref, expectedLag, from + Ramp, frames - Ramp);
    EXPECT_GE(snr, MinSnrDb) << what;
    return snr;
}

class AcceptanceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!HasFailure()) return;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        const auto base = std::filesystem::temp_directory_path() / ("rezo77-" + name + "-actual");
        std::error_code error;
        if (std::filesystem::exists(session.renderPath())) {
            std::filesystem::copy_file(session.renderPath(), base.string() + ".wav",
                                       std::filesystem::copy_options::overwrite_existing, error);
            std::printf("actual sound: %s.wav\n", base.string().c_str());
        }
        if (std::filesystem::exists(session.logPath())) {
            std::filesystem::copy_file(session.logPath(), base.string() + ".jsonl",
                                       std::filesystem::copy_options::overwrite_existing, error);
            std::printf("actual log:   %s.jsonl\n", base.string().c_str());
        }
    }

    // The fixture decoded as the program decodes it.
    Sound reference(const std::string& mp3, bool mixToMono = false) {
        return DecodeReference(mp3, (session.folder() / "reference.pcm").string(), mixToMono);
    }

    ScriptedSession session;
};

}  // namespace acceptance
