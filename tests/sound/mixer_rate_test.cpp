// The mixer at the rate its output runs (a JACK server's): each buffer plays at its own
// frequency whatever the device rate, consuming exactly its frequency's frames a second, and a
// buffer at the device's own rate passes through bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sound/Mixer.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A mono ring of a 440 Hz sine at `hz`, one second long, a dither-like low bit included so
// that any arithmetic on the samples shows.
std::vector<std::int16_t> Sine(std::uint32_t hz) {
    std::vector<std::int16_t> s(hz);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * Pi * 440 * i / hz)) | 1);
    return s;
}

// The frequency of the left channel, from the median distance between upward zero crossings.
double Pitch(const std::vector<std::int16_t>& out, std::uint32_t rate) {
    std::vector<double> ups;
    for (std::size_t i = 2; i < out.size() / 2; ++i) {
        const double a = out[2 * (i - 1)], b = out[2 * i];
        if (a < 0 && b >= 0) ups.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    std::vector<double> periods;
    for (std::size_t k = 1; k < ups.size(); ++k) periods.push_back(ups[k] - ups[k - 1]);
    std::sort(periods.begin(), periods.end());
    return periods.empty() ? 0 : rate / periods[periods.size() / 2];
}

TEST(MixerRate, EachBufferPlaysAtItsOwnFrequencyAtAnyDeviceRate) {
    struct {
        std::uint32_t deviceRate, bufferHz;
        bool bitExact;  // the buffer's rate is the device's
    } cases[] = {
        {44100, 44100, true},  {48000, 44100, false}, {96000, 44100, false}, {48000, 48000, true},
        {96000, 48000, false}, {44100, 48000, false}, {96000, 96000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bufferHz << " Hz on a " << c.deviceRate << " Hz device");
        sound::Mixer mixer;
        mixer.setRate(c.deviceRate);
        EXPECT_EQ(mixer.rate(), c.deviceRate);
        const std::vector<std::int16_t> ring = Sine(c.bufferHz);
        auto* voice = mixer.addVoice(1, c.bufferHz, c.bufferHz);
        mixer.write(voice, 0, ring.data(), static_cast<std::uint32_t>(ring.size()));
        mixer.play(voice, true);
        std::vector<std::int16_t> out(2 * c.deviceRate);
        mixer.render(out.data(), c.deviceRate);  // one second
        EXPECT_EQ(mixer.consumed(voice), c.bufferHz);
        EXPECT_NEAR(Pitch(out, c.deviceRate), 440.0, 0.05);
        if (c.bitExact) {
            // Past the fade-in, every sample is the ring's own.
            std::size_t differ = 0;
            for (std::size_t i = sound::DeclickFrames; i < c.deviceRate; ++i)
                differ += out[2 * i] != ring[i] || out[2 * i + 1] != ring[i];
            EXPECT_EQ(differ, 0u);
        }
    }
}

TEST(MixerRate, ARateSetAfterTheBuffersWereMadeTakesTheirSpeedAlong) {
    sound::Mixer mixer;
    const std::vector<std::int16_t> ring = Sine(44100);
    auto* voice = mixer.addVoice(1, 44100, 44100);
    mixer.write(voice, 0, ring.data(), 44100);
    mixer.setRate(48000);
    mixer.play(voice, true);
    std::vector<std::int16_t> out(2 * 48000);
    mixer.render(out.data(), 48000);
    EXPECT_EQ(mixer.consumed(voice), 44100u);
    EXPECT_NEAR(Pitch(out, 48000), 440.0, 0.05);
}

TEST(MixerRate, ANewFrequencyIsReachedInTenMillisecondsAtAnyRate) {
    for (std::uint32_t rate : {44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        sound::Mixer mixer;
        mixer.setRate(rate);
        const std::vector<std::int16_t> ring = Sine(44100);
        auto* voice = mixer.addVoice(1, 44100, 44100);
        mixer.write(voice, 0, ring.data(), 44100);
        mixer.play(voice, true);
        std::vector<std::int16_t> out(2 * rate);
        mixer.render(out.data(), rate / 10);
        mixer.setFrequency(voice, 88200);  // twice as fast
        const std::uint32_t glide = rate / 100;
        const std::uint64_t before = mixer.consumed(voice);
        mixer.render(out.data(), glide);
        const std::uint64_t during = mixer.consumed(voice) - before;
        // A straight ramp from one to two frames per 44.1 kHz frame: 1.5 on average.
        EXPECT_NEAR(static_cast<double>(during), glide * 1.5 * 44100 / rate, 2.0);
        mixer.render(out.data(), rate / 10);
        EXPECT_NEAR(static_cast<double>(mixer.consumed(voice) - before - during), 8820.0, 1.0);
    }
}

}  // namespace
