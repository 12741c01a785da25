// Steering (a timecode record or a jog wheel rules the speed): every voice plays at the factor
// times the frequency it was made with from the block after the call, whatever frequency the UI
// thread sets meanwhile; 0 halts it and hushes it; the end of steering gives the voice back the
// frequency it was set to, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sound/Mixer.h"

namespace {

constexpr std::uint32_t Rate = 44100;

struct SteerFixture {
    sound::Mixer mixer;
    sound::Mixer::Voice* voice;
    std::vector<std::int16_t> ring;

    explicit SteerFixture(std::uint32_t hz = Rate) : ring(Rate) {
        for (std::size_t i = 0; i < ring.size(); ++i)
            ring[i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(0.0627 * i)) | 1);
        voice = mixer.addVoice(1, Rate, hz);
        mixer.write(voice, 0, ring.data(), Rate);
        mixer.play(voice, true);
    }
    // Frames the voice consumes over `frames` output frames.
    std::uint64_t consumedOver(std::size_t frames) {
        const std::uint64_t before = mixer.consumed(voice);
        std::vector<std::int16_t> out(2 * frames);
        mixer.render(out.data(), frames);
        return mixer.consumed(voice) - before;
    }
};

TEST(MixerSteer, VoicesPlayAtTheFactorTimesTheirFrequency) {
    struct Case {
        double factor;
        std::uint32_t hz;
        double perFrame;  // input frames per output frame once the ramp is over
    };
    for (const Case& c : {Case{1.08, Rate, 1.08}, Case{0.5, Rate, 0.5}, Case{0.0, Rate, 0.0},
                          Case{2.0, 22050, 1.0}, Case{1.0, Rate, 1.0}}) {
        SCOPED_TRACE(c.factor);
        SteerFixture f(c.hz);
        f.consumedOver(1024);
        f.mixer.steer(c.factor);
        f.consumedOver(sound::DeclickFrames);  // the ramp to the new speed
        EXPECT_NEAR(static_cast<double>(f.consumedOver(Rate)), c.perFrame * Rate, 2.0);
    }
}

TEST(MixerSteer, SteeringIgnoresTheSetFrequencyAndItsEndPassesTheRingThrough) {
    SteerFixture f;
    f.mixer.steer(0.5);
    f.mixer.setFrequency(f.voice, 2 * Rate);  // what the UI thread set meanwhile
    f.consumedOver(sound::GlideFrames);
    EXPECT_NEAR(static_cast<double>(f.consumedOver(Rate)), 0.5 * Rate, 2.0);
    f.mixer.setFrequency(f.voice, Rate);
    f.mixer.steer(-1.0);
    f.consumedOver(Rate / 2);  // glide, then the read position finds a whole frame again
    const std::uint32_t at = f.mixer.cursor(f.voice);
    std::vector<std::int16_t> out(2 * 4096);
    f.mixer.render(out.data(), 4096);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < 4096; ++i) differ += out[2 * i] != f.ring[(at + i) % Rate];
    EXPECT_EQ(differ, 0u);
}

TEST(MixerSteer, AVoiceSteeredToAStandstillFallsSilentAndSoundsAgainAsItMoves) {
    SteerFixture f;
    f.consumedOver(1024);
    f.mixer.steer(0.0);
    std::vector<std::int16_t> out(2 * 1024);
    f.mixer.render(out.data(), 1024);
    // Within a glide and a ramp the held sound is gone, however loud the frame it stopped on.
    const auto peakFrom = [&out](std::size_t first) {
        int peak = 0;
        for (std::size_t i = first; i < 1024; ++i) peak = std::max(peak, std::abs(out[2 * i]));
        return peak;
    };
    EXPECT_EQ(peakFrom(2 * sound::DeclickFrames), 0);
    f.mixer.steer(1.0);
    f.mixer.render(out.data(), 1024);
    EXPECT_GT(peakFrom(2 * sound::DeclickFrames), 1000);
}

}  // namespace
