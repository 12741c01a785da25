// Set Cue, Cue and the needle land on the frames they name, in the log and in the sound.
#include <cmath>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("stereo44-cbr128.mp3");  // 3 s stereo, 4-byte frames

// The byte the player seeks to for a fraction of a track of `lengthBytes` (frames of 4 bytes).
std::int64_t SeekByte(std::int64_t lengthBytes, float fraction) {
    const auto p = static_cast<std::int64_t>(static_cast<double>(lengthBytes) * fraction);
    return p - p % 4;
}

class CueTest : public AcceptanceTest {};

TEST_F(CueTest, SetCueStoresThePositionAndCueReturnsThere) {
    const Sound ref = reference(Track);
    const std::int64_t lengthBytes = ref.frames() * 4;

    const SessionResult r = session.run(LoadLines(Track) + StartLines() +
                                        "wait 1.0\n"
                                        "press set_cue\nwait 0.033\nrelease set_cue\n"
                                        "wait 0.7\n"
                                        "press cue\nwait 0.033\nrelease cue\n"
                                        "wait 0.5\n"
                                        "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);
    const auto& ticks = r.log.ticks;

    // Set Cue: the cue point is where the sound was at the press, the position the deck
    // reports at that tick (not the one of the tick before).
    std::size_t set = 1;
    while (set < ticks.size() && ticks[set].cuePoint == 0.0) ++set;
    ASSERT_LT(set, ticks.size());
    const float cue = static_cast<float>(ticks[set].cuePoint);
    EXPECT_EQ(cue, static_cast<float>(ticks[set].position));
    EXPECT_NEAR(cue, 1.0 / 3.0, 0.02);
    for (std::size_t i = set; i < ticks.size(); ++i)
        EXPECT_EQ(static_cast<float>(ticks[i].cuePoint), cue) << "held or later: t " << ticks[i].t;

    // Cue: the first tick where the position goes back.
    std::size_t jump = set + 1;
    while (jump < ticks.size() && ticks[jump].position >= ticks[jump - 1].position) ++jump;
    ASSERT_LT(jump, ticks.size());
    const std::int64_t byte = SeekByte(lengthBytes, cue);
    EXPECT_EQ(std::llround(ticks[jump].position * static_cast<double>(lengthBytes)), byte);
    EXPECT_EQ(ticks[jump].rateHz, 44100) << "the platter keeps turning";
    // Only once per press.
    for (std::size_t i = jump + 1; i < ticks.size(); ++i)
        EXPECT_GT(ticks[i].position, ticks[i - 1].position) << "t " << ticks[i].t;

    // The sound: up to the jump the track as it was, then the cued frames.
    const TickState& before = ticks[jump - 1];
    const std::int64_t stillPlaying = std::llround(before.position * ref.frames());
    ExpectPlaysFrom(r.sound, ref, before.t, stillPlaying,
                    FrameAt(ticks[jump].t) - FrameAt(before.t), "before the cue");
    ExpectPlaysFrom(r.sound, ref, ticks[jump].t, byte / 4, DeviceRate * 4 / 10, "after the cue");
}

// A press on the record with the needle lifted puts it down at the groove under the cursor:
// on the 460-pixel platter the grooves run from radius 222 (the start) to 99 (the end).
TEST_F(CueTest, NeedleDropsLandOnTheGrooveUnderTheCursor) {
    const Sound ref = reference(Track);
    const std::int64_t lengthBytes = ref.frames() * 4;
    struct Drop {
        int x, y;        // pixel of the platter picture; its centre is (230, 230)
        float fraction;  // 1 - (r - 99) / 123, clamped to 0..1
        const char* what;
    };
    const Drop drops[] = {
        {390, 230, 1.0f - (160.0f - 99.0f) / 123.0f, "r 160, right of the centre"},
        {230, 400, 1.0f - (170.0f - 99.0f) / 123.0f, "r 170, below the centre"},
        {131, 230, 1.0f, "r 99, the run-out: the end"},
        {230, 8, 0.0f, "r 222, the outer groove: the start"},
        {110, 230, 1.0f - (120.0f - 99.0f) / 123.0f, "r 120, left of the centre"},
        {5, 5, 0.0f, "outside the record: the start"},
    };
    std::string script = LoadLines(Track) + StartLines() + "wait 0.3\n";
    for (const Drop& d : drops)
        script += "click pick_up\nwait 0.1\nmouse down " + std::to_string(d.x) + " " +
                  std::to_string(d.y) + "\nwait 0.066\nmouse up\nwait 0.3\n";
    const SessionResult r = session.run(script + "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);

    const auto& ticks = r.log.ticks;
    std::size_t i = 1;
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        while (i < ticks.size() && !(ticks[i - 1].needleLifted && !ticks[i].needleLifted)) ++i;
        ASSERT_LT(i, ticks.size());
        const TickState& at = ticks[i];
        const std::int64_t byte = SeekByte(lengthBytes, d.fraction);
        EXPECT_EQ(std::llround(at.position * static_cast<double>(lengthBytes)), byte);
        EXPECT_EQ(at.rateHz, 44100) << "the drop does not grab the record";
        EXPECT_EQ(ticks[i + 1].rateHz, 44100);
        if (byte < lengthBytes) {
            ExpectPlaysFrom(r.sound, ref, at.t, byte / 4, DeviceRate / 4, d.what);
        } else {
            EXPECT_EQ(Peak(r.sound, FrameAt(at.t) + Ramp, FrameAt(at.t) + DeviceRate / 4), 0)
                << "nothing after the end";
        }
        ++i;
    }
}

}  // namespace
}  // namespace acceptance
