// What the loudspeakers get: Left and Right play the averaged mono on one side only, and a
// second track dropped after the first replaces it entirely.
#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Stereo = Fixture("stereo44-cbr128.mp3");  // 3 s, a different sweep each side
const std::string Mono = Fixture("mono44-vbr-id3.mp3");     // 2 s, one sweep, behind a tag

class ChannelsTest : public AcceptanceTest {};

TEST_F(ChannelsTest, LeftAndRightPlayTheAveragedMonoOnOneSide) {
    struct Case {
        const char* radio;
        int sounding;  // channel of the output that plays
    } cases[] = {{"left", 0}, {"right", 1}};
    const Sound mono = reference(Stereo, true);
    ASSERT_EQ(mono.channels, 1);
    ASSERT_EQ(mono.frames(), 3 * 44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        const SessionResult r = session.run(std::string("click ") + c.radio + "\n" +
                                            LoadLines(Stereo) + StartLines() + "wait 1\nclose\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_TRUE(r.rendered);
        const TickState* first = nullptr;
        for (const TickState& s : r.log.ticks)
            if (s.rateHz != 0 && first == nullptr) first = &s;
        ASSERT_NE(first, nullptr);
        const double snr = ExpectPlaysFrom(r.sound.channel(c.sounding), mono, first->t, 0,
                                           r.sound.frames() - FrameAt(first->t), "the mono side");
        std::printf("%s: mono side SNR %.1f dB\n", c.radio, snr);
        EXPECT_EQ(Peak(r.sound, 0, r.sound.frames(), 1 - c.sounding), 0) << "the other side";
        EXPECT_GT(Peak(r.sound, 0, r.sound.frames(), c.sounding), 5000);
    }
}

TEST_F(ChannelsTest, ASecondTrackReplacesTheFirstWithNothingOfItLeft) {
    const Sound first = reference(Stereo);
    const Sound second = reference(Mono);
    ASSERT_EQ(second.channels, 1);
    ASSERT_GT(second.frames(), 44100);

    const SessionResult r = session.run(LoadLines(Stereo) + StartLines() +
                                        "wait 0.5\n"
                                        "drop " +
                                        Quoted(Mono) +
                                        "  # refused: the record plays\n"
                                        "wait 0.5\n" +
                                        StartLines() +  // motor off
                                        "wait 0.2\n"
                                        "drop " +
                                        Quoted(Mono) +
                                        "\n"
                                        "wait 0.2\n" +
                                        StartLines() +
                                        "wait 2.5\n"
                                        "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);
    const auto& ticks = r.log.ticks;

    // The first track from its start until the motor stops, the drop while it played refused.
    std::size_t i = 0;
    while (i < ticks.size() && ticks[i].rateHz == 0) ++i;
    ASSERT_LT(i, ticks.size());
    const double firstOn = ticks[i].t;
    while (i < ticks.size() && ticks[i].rateHz != 0) {
        EXPECT_EQ(ticks[i].title, "REZO77 - stereo44-cbr128") << "t " << ticks[i].t;
        ++i;
    }
    ASSERT_LT(i, ticks.size());
    const double firstOff = ticks[i].t;
    ExpectPlaysFrom(r.sound, first, firstOn, 0, FrameAt(firstOff) - FrameAt(firstOn),
                    "the first track");

    // The second track from its first sounding tick.
    while (i < ticks.size() && ticks[i].rateHz == 0) ++i;
    ASSERT_LT(i, ticks.size());
    const TickState& secondOn = ticks[i];
    EXPECT_EQ(secondOn.title, "REZO77 - mono44-vbr-id3");
    EXPECT_NEAR(secondOn.lengthSeconds, 2.0, 0.05);
    EXPECT_LT(secondOn.position, 0.02);
    const std::int64_t start = FrameAt(secondOn.t);
    // The track's abrupt end rings in the interpolation filter: the body up to it.
    const double snr =
        ExpectPlaysFrom(r.sound, second, secondOn.t, 0, second.frames() - Ramp, "the second track");
    std::printf("second track SNR %.1f dB\n", snr);

    // Between the two and after the second: silence. Nothing of the first comes back.
    EXPECT_EQ(Peak(r.sound, FrameAt(firstOff) + Ramp, start), 0);
    EXPECT_EQ(Peak(r.sound, start + second.frames() + Ramp, r.sound.frames()), 0);
    EXPECT_GT(r.sound.frames(), start + second.frames() + DeviceRate / 10);
    EXPECT_TRUE(r.log.boxes.empty());
}

}  // namespace
}  // namespace acceptance
