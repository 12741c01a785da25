// The ring's refills are never heard: a track that is silent for six seconds and then loud
// plays silence up to its loud part, at its own rate and at a pitch that resamples it, while
// the ring is refilled behind the needle with the loud part. At its own rate the device plays
// the decoded samples themselves, through every refill.
#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("silence-then-square.mp3");  // 6 s silence, 2 s square

class RefillTest : public AcceptanceTest {};

TEST_F(RefillTest, SilenceStaysSilentWhileTheLoudPartIsWrittenBehindTheNeedle) {
    const Sound ref = reference(Track);
    ASSERT_EQ(ref.channels, 2);
    ASSERT_GT(ref.frames(), 7 * DeviceRate);
    // Where the square begins, and the level of what the encoder left of the silence before it
    // (a few steps of 16 bits).
    const std::int64_t loud = FirstSound(ref, 0, 100);
    ASSERT_GT(loud, 5 * DeviceRate);
    ASSERT_LT(loud, 7 * DeviceRate);
    const int hiss = Peak(ref, 0, loud - 2000);
    ASSERT_LE(hiss, 4);
    struct Case {
        const char* pitch;  // slider position, 1/1024 %
        std::int32_t rateHz;
    } cases[] = {{"0", 44100}, {"1044", 44549}, {"-1044", 43650}, {"8192", 47627}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        const SessionResult r = session.run(LoadLines(Track) + "slider pitch " + c.pitch + "\n" +
                                            StartLines() + "wait 8.5\nclose\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_TRUE(r.rendered);
        std::size_t i = 0;
        while (i < r.log.ticks.size() && r.log.ticks[i].rateHz == 0) ++i;
        ASSERT_LT(i, r.log.ticks.size());
        ASSERT_EQ(r.log.ticks[i].rateHz, c.rateHz);
        const std::int64_t start = FrameAt(r.log.ticks[i].t);
        // The output frame where the loud part's first frame sounds; the kernel reaches a few
        // dozen frames ahead of it.
        const auto onset =
            start + static_cast<std::int64_t>(static_cast<double>(loud) * DeviceRate / c.rateHz);
        EXPECT_LE(Peak(r.sound, 0, onset - 2000), hiss + 2) << "silence up to the loud part";
        EXPECT_GT(Peak(r.sound, onset, onset + DeviceRate / 10), 20000);
        if (c.rateHz == DeviceRate) {
            std::int64_t wrong = 0;
            for (std::int64_t f = Ramp; f < ref.frames(); ++f)
                for (int ch = 0; ch < 2; ++ch)
                    if (r.sound.at(start + f, ch) != ref.at(f, ch)) ++wrong;
            EXPECT_EQ(wrong, 0) << "samples that are not the decoded ones";
        }
    }
}

}  // namespace
}  // namespace acceptance
