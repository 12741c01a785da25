// A track played through a whole session is the decoded track: at 45 rpm, at +8% with Quartz
// Lock, and backwards after Reverse Play.
#include <cmath>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("stereo44-cbr128.mp3");  // 3 s, a sweep in each ear

class PlayTest : public AcceptanceTest {
  protected:
    // The first tick whose rate is not 0 (null: none).
    static const TickState* FirstSounding(const SessionResult& r) {
        for (const TickState& s : r.log.ticks)
            if (s.rateHz != 0) return &s;
        return nullptr;
    }

    // Checks that the whole track plays once from the first sounding tick, as decoded, with
    // silence before and after.
    void expectWholeTrack(const SessionResult& r, const Sound& ref) {
        const TickState* first = FirstSounding(r);
        ASSERT_NE(first, nullptr);
        const std::int64_t expectedLag = FrameAt(first->t);
        const std::int64_t lag =
            BestLag(r.sound, ref, DeviceRate / 10, 2048, expectedLag - 2000, expectedLag + 2000);
        EXPECT_EQ(lag, expectedLag) << "the sound starts at the tick that sets the speed";
        const double snr = SnrDb(r.sound, ref, lag, Ramp, ref.frames() - 2 * Ramp);
        std::printf("45 rpm body: lag %lld frames, SNR %.1f dB\n", static_cast<long long>(lag),
                    snr);
        EXPECT_GE(snr, MinSnrDb);
        EXPECT_EQ(Peak(r.sound, 0, lag), 0) << "nothing before the start";
        EXPECT_EQ(Peak(r.sound, lag + ref.frames() + Ramp, r.sound.frames()), 0)
            << "nothing after the end";
        EXPECT_GT(r.sound.frames(), lag + ref.frames() + DeviceRate / 10) << "rendered past it";
    }
};

TEST_F(PlayTest, WholeTrackAt45RpmIsTheDecodedPcm) {
    const Sound ref = reference(Track);
    ASSERT_EQ(ref.channels, 2);
    ASSERT_EQ(ref.frames(), 3 * 44100);

    const SessionResult r = session.run(LoadLines(Track) + StartLines() + "wait 3.3\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);
    EXPECT_TRUE(r.log.boxes.empty());
    expectWholeTrack(r, ref);

    const TickState* first = FirstSounding(r);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->platterRpm, 45.0);
    EXPECT_EQ(first->rateHz, 44100);
    EXPECT_EQ(first->rpm, "45.00 rpm ");
    const TickState& last = r.log.ticks.back();
    EXPECT_EQ(last.position, 1.0);
    EXPECT_EQ(last.lengthSeconds, 3.0);
    EXPECT_EQ(last.elapsed, "0:00:03");
    EXPECT_EQ(last.remaining, "-0:00:00");
    EXPECT_EQ(last.total, "[0:00:03]");
    EXPECT_EQ(last.title, "REZO77 - stereo44-cbr128");
}

TEST_F(PlayTest, QuartzLockPlaysTheTrackUnchangedAtPlus8Percent) {
    const Sound ref = reference(Track);
    ASSERT_EQ(ref.frames(), 3 * 44100);

    const SessionResult r = session.run(LoadLines(Track) +
                                        "slider pitch 8192\n"
                                        "click quartz_lock\n" +
                                        StartLines() + "wait 3.3\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);
    expectWholeTrack(r, ref);
    int sounding = 0;
    for (const TickState& s : r.log.ticks) {
        EXPECT_EQ(s.pitch, "8.00% ") << "t " << s.t;
        if (s.rateHz == 0) continue;
        ++sounding;
        EXPECT_EQ(s.platterRpm, 45.0) << "t " << s.t;
        EXPECT_EQ(s.rateHz, 44100) << "t " << s.t;
    }
    EXPECT_GT(sounding, 80);
}

TEST_F(PlayTest, ReversePlayHalfwayPlaysTheFirstHalfBackwardsToItsStart) {
    const Sound ref = reference(Track);
    const std::int64_t n = ref.frames();
    ASSERT_EQ(n, 3 * 44100);

    const SessionResult r = session.run(LoadLines(Track) + StartLines() +
                                        "wait 1.5\n"
                                        "click reverse_play\n"
                                        "wait 1.8\n"
                                        "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);

    // The tick that turned the platter round, and where the deck stood then.
    std::size_t turn = 0;
    while (turn < r.log.ticks.size() && r.log.ticks[turn].rateHz >= 0) ++turn;
    ASSERT_LT(turn, r.log.ticks.size());
    ASSERT_GT(turn, 0u);
    const TickState& at = r.log.ticks[turn];
    EXPECT_EQ(at.platterRpm, -45.0);
    EXPECT_EQ(at.rateHz, -44100);
    EXPECT_NEAR(at.position, 0.5, 0.02) << "halfway";
    const std::int64_t p = std::llround(at.position * static_cast<double>(n));  // frames

    // From that tick the device plays the frames before the deck's position, latest first.
    const Sound backwards = ref.reversed();
    const std::int64_t expectedLag = FrameAt(at.t) - (n - p);
    const std::int64_t lag =
        BestLag(r.sound, backwards, n - p + Ramp, 2048, expectedLag - 2000, expectedLag + 2000);
    EXPECT_EQ(lag, expectedLag);
    const double snr = SnrDb(r.sound, backwards, lag, n - p + Ramp, p - 2 * Ramp);
    std::printf("backwards body: %lld frames, SNR %.1f dB\n", static_cast<long long>(p), snr);
    EXPECT_GE(snr, MinSnrDb);
    // At the start of the track the record plays nothing more.
    EXPECT_EQ(Peak(r.sound, lag + n + Ramp, r.sound.frames()), 0);
    EXPECT_GT(r.sound.frames(), lag + n + DeviceRate / 10);

    // The log follows it down to 0.
    double previous = at.position;
    for (std::size_t i = turn + 1; i < r.log.ticks.size(); ++i) {
        EXPECT_LE(r.log.ticks[i].position, previous);
        previous = r.log.ticks[i].position;
    }
    EXPECT_EQ(r.log.ticks.back().position, 0.0);
    EXPECT_EQ(r.log.ticks.back().rpm, "-45.00 rpm ");
}

}  // namespace
}  // namespace acceptance
