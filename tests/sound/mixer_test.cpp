// The mixer on synthetic signals, through the buffer operations on the manual output: channel
// routing, the pan law, summing and clipping, exact cursors at any frequency, the frequency
// glide, the declick ramps and the quality of the resampling.
#include <cmath>

#include "platform/sound/Mixer.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;
using soundtest::At;
using soundtest::LargestStep;
using soundtest::ManualDevice;

constexpr double Pi = 3.14159265358979323846;

class Mixer : public ManualDevice {
  protected:
    // A looping buffer of `frames` frames holding one value per channel.
    SoundBuffer& level(std::uint16_t channels, std::int16_t left, std::int16_t right = 0,
                       std::uint32_t frames = 4410) {
        SoundBuffer& b = make(channels, 44100, frames);
        std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * channels);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = channels == 2 && i % 2 ? right : left;
        fill(b, s);
        return b;
    }
};

TEST_F(Mixer, MonoFeedsBothSidesAndStereoKeepsThemApart) {
    SoundBuffer& mono = level(1, 10000);
    mono.Play(0, 0, DSBPLAY_LOOPING);
    const auto a = pull(1000);
    EXPECT_EQ(At(a, 500).left, 10000);
    EXPECT_EQ(At(a, 500).right, 10000);
    mono.Stop();
    pull(500);

    SoundBuffer& stereo = level(2, 8000, -3000);
    stereo.Play(0, 0, DSBPLAY_LOOPING);
    const auto b = pull(1000);
    EXPECT_EQ(At(b, 500).left, 8000);
    EXPECT_EQ(At(b, 500).right, -3000);
}

TEST_F(Mixer, PanAttenuatesTheOtherChannelInHundredthsOfADecibel) {
    struct {
        std::int32_t pan;
        int left, right;
    } cases[] = {
        {0, 12000, 12000},   {-10000, 12000, 0},
        {10000, 0, 12000},   {-600, 12000, 6014},  // 6 dB down on the right
        {2000, 1200, 12000},                       // 20 dB down on the left
        {-9999, 12000, 0},                         // 99.99 dB: below half a step of 16 bits
    };
    for (const auto& c : cases) {
        SoundBuffer& b = level(2, 12000, 12000);
        ASSERT_EQ(b.SetPan(c.pan), DS_OK);
        b.Play(0, 0, DSBPLAY_LOOPING);
        const auto out = pull(1000);
        EXPECT_NEAR(At(out, 700).left, c.left, 1) << c.pan;
        EXPECT_NEAR(At(out, 700).right, c.right, 1) << c.pan;
        b.Release();
        pull(500);
    }
}

TEST_F(Mixer, PanOfAMonoBufferActsOnItsTwoSides) {
    SoundBuffer& b = level(1, 20000);
    ASSERT_EQ(b.SetPan(-2000), DS_OK);
    b.Play(0, 0, DSBPLAY_LOOPING);
    const auto out = pull(1000);
    EXPECT_EQ(At(out, 700).left, 20000);
    EXPECT_EQ(At(out, 700).right, 2000);
}

TEST_F(Mixer, BuffersAreSummedAndClippedTo16Bits) {
    struct {
        std::int16_t a, b;
        int sum;
    } cases[] = {
        {10000, 5000, 15000}, {20000, 20000, 32767}, {-20000, -20000, -32768}, {30000, -30000, 0}};
    for (const auto& c : cases) {
        SoundBuffer& x = level(1, c.a);
        SoundBuffer& y = level(1, c.b);
        x.Play(0, 0, DSBPLAY_LOOPING);
        y.Play(0, 0, DSBPLAY_LOOPING);
        EXPECT_EQ(At(pull(1000), 700).left, c.sum) << c.a << " + " << c.b;
        x.Release();
        y.Release();
        pull(500);
    }
}

TEST_F(Mixer, TheCursorAdvancesByExactlyTheFramesConsumed) {
    // One second of output at each frequency consumes that many frames, also far below what a
    // resampler with a ratio limit of 256 would take.
    const std::uint32_t frequencies[] = {100, 150, 171, 22050, 44100, 45863, 88200, 99999, 100000};
    for (std::uint32_t hz : frequencies) {
        SoundBuffer& b = make(2, 44100, 150000);
        ASSERT_EQ(b.SetFrequency(hz), DS_OK);
        ASSERT_EQ(b.SetCurrentPosition(4 * 1000), DS_OK);
        b.Play(0, 0, DSBPLAY_LOOPING);
        pull(44100);
        EXPECT_EQ(b.FramesConsumed(), hz) << hz;
        EXPECT_EQ(cursor(b), 4 * ((1000 + hz) % 150000)) << hz;
        b.Release();
    }
}

TEST_F(Mixer, StopKeepsTheCursorAndPlayGoesOnFromIt) {
    SoundBuffer& b = make(1, 44100, 10000);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(3000);
    EXPECT_EQ(cursor(b), 2u * 3000);
    b.Stop();
    pull(3000);
    EXPECT_EQ(cursor(b), 2u * 3000);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(8000);
    EXPECT_EQ(cursor(b), 2u * 1000);  // looped past the end
}

TEST_F(Mixer, AOneShotBufferStopsAtItsEnd) {
    SoundBuffer& b = level(1, 9000, 0, 1000);
    b.Play(0, 0, 0);
    const auto out = pull(2000);
    std::uint32_t status = 1;
    b.GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b.FramesConsumed(), 1000u);
    EXPECT_EQ(At(out, 999).left, 9000);
    EXPECT_EQ(At(out, 1000).left, 0);
}

TEST_F(Mixer, FrequencyChangesGlideOverTenMilliseconds) {
    SoundBuffer& b = make(1, 44100, 100000);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(1000);
    ASSERT_EQ(b.FramesConsumed(), 1000u);
    b.SetFrequency(88200);
    pull(441);
    // Speed rises from 1 to 2 across the 10 ms: about one and a half frames per frame.
    const double during = static_cast<double>(b.FramesConsumed() - 1000);
    EXPECT_NEAR(during, 1.5 * 441, 3.0);
    const std::uint64_t after = b.FramesConsumed();
    pull(1000);
    EXPECT_EQ(b.FramesConsumed() - after, 2000u);
    // A stopped buffer takes a new frequency at once.
    b.Stop();
    b.SetFrequency(22050);
    b.Play(0, 0, DSBPLAY_LOOPING);
    const std::uint64_t before = b.FramesConsumed();
    pull(1000);
    EXPECT_EQ(b.FramesConsumed() - before, 500u);
}

// A declick ramp lasts a few milliseconds: at least 2 ms, at most 5 ms.
constexpr int ShortestRamp = 88;
constexpr int LongestRamp = 220;

TEST_F(Mixer, StartAndStopRampInsteadOfStepping) {
    SoundBuffer& b = level(1, 20000);
    b.Play(0, 0, DSBPLAY_LOOPING);
    const auto start = pull(400);
    EXPECT_EQ(At(start, 0).left, 0);
    EXPECT_EQ(At(start, LongestRamp).left, 20000);
    EXPECT_LE(LargestStep(start), 20000 / ShortestRamp);
    b.Stop();
    const auto stop = pull(400);
    EXPECT_GT(At(stop, 0).left, 19000);
    EXPECT_EQ(At(stop, LongestRamp).left, 0);
    EXPECT_LE(LargestStep(stop), 20000 / ShortestRamp);
}

TEST_F(Mixer, ACursorJumpCrossfadesOldAndNewSound) {
    // First half of the ring at +20000, second half at -20000.
    SoundBuffer& b = make(1, 44100, 8820);
    std::vector<std::int16_t> s(8820, 20000);
    std::fill(s.begin() + 4410, s.end(), -20000);
    fill(b, s);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(1000);
    ASSERT_EQ(b.SetCurrentPosition(2 * 5000), DS_OK);
    EXPECT_EQ(cursor(b), 2u * 5000);
    const auto out = pull(400);
    EXPECT_GT(At(out, 0).left, 19000);
    EXPECT_EQ(At(out, LongestRamp).left, -20000);
    EXPECT_LE(LargestStep(out), 40000 / ShortestRamp);
    EXPECT_EQ(cursor(b), 2u * 5400);
}

TEST_F(Mixer, BytesReachTheMixerAtUnlock) {
    SoundBuffer& b = level(1, 1000, 0, 10000);
    b.Play(0, 0, DSBPLAY_LOOPING);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b.Lock(2 * 2000, 2 * 4000, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::fill_n(static_cast<std::int16_t*>(p1), 4000, std::int16_t{5000});
    EXPECT_EQ(At(pull(3000), 2500).left, 1000);  // written, not yet given back
    ASSERT_EQ(b.Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(At(pull(1000), 500).left, 5000);
}

TEST_F(Mixer, AWriteBehindTheCursorWaitsUntilTheKernelHasPassedIt) {
    // Silence playing, fastest where the kernel reaches furthest back; then loud samples are
    // written over the frames just played. The kernel still reads some of them: it must go on
    // reading the silence, and the loud samples must sound when the cursor comes round again.
    for (std::uint32_t hz : {44550u, 100000u}) {
        SCOPED_TRACE(hz);
        const std::uint32_t frames = 20000;
        SoundBuffer& b = make(1, 44100, frames);
        ASSERT_EQ(b.SetFrequency(hz), DS_OK);
        b.Play(0, 0, DSBPLAY_LOOPING);
        pull(1000);
        const std::uint32_t at = cursor(b) / 2;
        fill(b, std::vector<std::int16_t>(300, 20000), 2 * (at - 300));
        const auto behind = pull(600);
        EXPECT_EQ(soundtest::LargestStep(behind), 0);
        EXPECT_EQ(At(behind, 599).left, 0);
        // Once round the ring the written samples play in their place.
        const auto lap = pull(static_cast<std::size_t>(frames * 44100.0 / hz));
        int peak = 0;
        for (std::size_t i = 0; i < lap.size(); ++i) peak = std::max(peak, std::abs(lap[i]));
        EXPECT_GT(peak, 19000);
        b.Release();
        pull(500);
    }
}

TEST_F(Mixer, NothingBehindANewCursorIsHeard) {
    // Loud frames lie just before the place the cursor jumps to; only silence lies at and after
    // it. What the kernel reads behind a jump is silence, not those frames, and they still play
    // when the cursor reaches them.
    const std::uint32_t frames = 20000;
    SoundBuffer& b = make(1, 44100, frames);
    std::vector<std::int16_t> s(frames, 0);
    std::fill(s.begin() + 4000, s.begin() + 5000, std::int16_t{20000});
    fill(b, s);
    ASSERT_EQ(b.SetFrequency(50000), DS_OK);
    ASSERT_EQ(b.SetCurrentPosition(2 * 10000), DS_OK);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(500);
    ASSERT_EQ(b.SetCurrentPosition(2 * 5000), DS_OK);
    const auto jump = pull(400);
    EXPECT_EQ(soundtest::LargestStep(jump), 0);
    EXPECT_EQ(At(jump, 0).left, 0);
    ASSERT_EQ(b.SetCurrentPosition(2 * 3000), DS_OK);
    const auto later = pull(1500);
    EXPECT_EQ(At(later, 1000).left, 20000);
}

TEST_F(Mixer, ResamplesASineToItsNewPitchCleanly) {
    // 1 kHz at 44100 Hz played at 1.08 times its rate: a 1080 Hz sine, with distortion and
    // noise far below what linear interpolation leaves (about 60 dB).
    const std::uint32_t frames = 44100;
    SoundBuffer& b = make(1, 44100, frames);
    std::vector<std::int16_t> s(frames);
    for (std::uint32_t n = 0; n < frames; ++n)
        s[n] =
            static_cast<std::int16_t>(std::lrint(29000.0 * std::sin(2 * Pi * 1000.0 * n / 44100)));
    fill(b, s);
    b.SetFrequency(47628);
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(2000);
    const auto out = pull(44100);
    const double w = 2 * Pi * 1000.0 * 47628 / 44100 / 44100;
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t n = 0; n < 44100; ++n) {
        const double sn = std::sin(w * n), cn = std::cos(w * n), x = At(out, n).left;
        ss += sn * sn, sc += sn * cn, cc += cn * cn, xs += x * sn, xc += x * cn;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, c = (xc * ss - xs * sc) / det;
    double signal = 0, noise = 0;
    for (std::size_t n = 0; n < 44100; ++n) {
        const double fit = a * std::sin(w * n) + c * std::cos(w * n);
        signal += fit * fit;
        noise += (At(out, n).left - fit) * (At(out, n).left - fit);
    }
    EXPECT_NEAR(std::sqrt(a * a + c * c), 29000.0, 60.0);
    EXPECT_GT(10 * std::log10(signal / noise), 85.0);
}

TEST_F(Mixer, AtTheBuffersOwnRateTheSamplesPassThroughAndTheWayInAndOutIsSmooth) {
    // A 1 kHz sine at its own rate is its own samples; gliding off to another speed and back
    // leaves it without a step beyond the sine's own, and once back (a glide, the slide to a
    // whole frame, a crossfade: well within 2000 frames) it is its own samples again.
    const std::uint32_t frames = 44100;  // 1000 whole periods: the loop has no seam
    SoundBuffer& b = make(1, 44100, frames);
    std::vector<std::int16_t> s(frames);
    for (std::uint32_t n = 0; n < frames; ++n)
        s[n] =
            static_cast<std::int16_t>(std::lrint(20000.0 * std::sin(2 * Pi * 1000.0 * n / 44100)));
    fill(b, s);
    const int sineStep = static_cast<int>(std::ceil(20000.0 * 2 * std::sin(Pi * 1000 / 44100)));
    auto expectOwnSamples = [&](const char* when) {
        const std::uint32_t at = cursor(b) / 2;
        const auto out = pull(3000);
        int wrong = 0;
        for (std::size_t k = 0; k < 3000; ++k)
            if (At(out, k).left != s[(at + k) % frames]) ++wrong;
        EXPECT_EQ(wrong, 0) << when;
    };
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(DeclickFrames);
    expectOwnSamples("from the start");
    for (std::uint32_t hz : {44650u, 43000u, 44101u, 88200u}) {
        SCOPED_TRACE(hz);
        b.SetFrequency(hz);
        auto out = pull(2345);
        b.SetFrequency(44100);
        const auto back = pull(2000);
        out.insert(out.end(), back.begin(), back.end());
        EXPECT_LE(LargestStep(out), sineStep * static_cast<int>(std::max(hz, 44100u)) / 44100 + 16);
        expectOwnSamples("back at its own rate");
    }
}

TEST_F(Mixer, PassThroughAndTheKernelCrossfadeAtTheTopOfTheBand) {
    // At 20 kHz the kernel plays a sine some 3 dB softer than its samples are: passing the
    // samples through and resampling them must not swap at one frame, which would step the
    // sine's level. The level is followed over a sliding window of 16 frames (a least-squares
    // fit of the known frequency); it may move by no more than a declick ramp lets it.
    const std::uint32_t frames = 44100;  // 20000 whole periods
    const double w = 2 * Pi * 20000.0 / 44100;
    SoundBuffer& b = make(1, 44100, frames);
    std::vector<std::int16_t> s(frames);
    for (std::uint32_t n = 0; n < frames; ++n)
        s[n] = static_cast<std::int16_t>(std::lrint(20000.0 * std::sin(w * n)));
    fill(b, s);
    // Largest change of the fitted level between neighbouring windows of the output.
    auto levelSwing = [&](const std::vector<std::int16_t>& out, double speed) {
        constexpr int Window = 16;
        double previous = -1.0, worst = 0.0;
        for (std::size_t start = 0; start + Window <= out.size() / 2; ++start) {
            double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
            for (int k = 0; k < Window; ++k) {
                const double t = w * speed * static_cast<double>(start + k);
                const double sn = std::sin(t), cn = std::cos(t), x = At(out, start + k).left;
                ss += sn * sn, sc += sn * cn, cc += cn * cn, xs += x * sn, xc += x * cn;
            }
            const double det = ss * cc - sc * sc;
            const double a = (xs * cc - xc * sc) / det, c = (xc * ss - xs * sc) / det;
            const double level = std::sqrt(a * a + c * c);
            if (previous >= 0) worst = std::max(worst, std::fabs(level - previous));
            previous = level;
        }
        return worst;
    };
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(1000);  // past the fade-in
    auto leave = pull(200);
    b.SetFrequency(44101);  // a speed that leaves the level where it is, but not the path
    const auto left = pull(1000);
    leave.insert(leave.end(), left.begin(), left.end());
    const auto kernel = pull(1000);
    b.SetFrequency(44100);
    const auto enter = pull(2000);
    int quiet = 0;
    for (std::size_t i = 0; i < kernel.size(); ++i) quiet = std::max(quiet, std::abs(kernel[i]));
    EXPECT_LT(quiet, 17000) << "the kernel's own level at 20 kHz";
    const double rampStep = (20000.0 - quiet) / ShortestRamp;
    EXPECT_LE(levelSwing(leave, 1.0), rampStep);
    EXPECT_LE(levelSwing(enter, 1.0), rampStep);
}

TEST_F(Mixer, TheSameCallsGiveTheSameSamples) {
    auto session = [this] {
        SoundBuffer& b = make(2, 32000, 20000);
        std::vector<std::int16_t> s(40000);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::int16_t>((i * 7919) % 20000);
        fill(b, s);
        b.Play(0, 0, DSBPLAY_LOOPING);
        std::vector<std::int16_t> all = pull(777);
        b.SetFrequency(51234);
        b.SetPan(-1234);
        auto more = pull(3000);
        all.insert(all.end(), more.begin(), more.end());
        b.SetCurrentPosition(4 * 123);
        more = pull(1000);
        all.insert(all.end(), more.begin(), more.end());
        b.Release();
        more = pull(500);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    EXPECT_EQ(session(), session());
}

}  // namespace
