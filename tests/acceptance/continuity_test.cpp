// A record that stops, changes direction or starts again goes on from the frame that was
// sounding at that moment: nothing is heard twice and nothing is skipped.
#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("stereo44-cbr128.mp3");

class ContinuityTest : public AcceptanceTest {};

TEST_F(ContinuityTest, TheRecordGoesOnFromTheFrameThatWasSounding) {
    struct Case {
        const char* what;
        const char* script;  // after one second of play at 45 rpm
        bool backwards;      // the sound that follows plays the track backwards
    } cases[] = {
        {"held still, then let go", "mouse down 230 30\nwait 0.3\nmouse up\nwait 0.4\n", false},
        {"Reverse Play", "click reverse_play\nwait 0.4\n", true},
        {"motor off, then on",
         "press start\nwait 0.033\nrelease start\nwait 0.3\n"
         "press start\nwait 0.033\nrelease start\nwait 0.4\n",
         false},
    };
    const Sound ref = reference(Track);
    const Sound backwards = ref.reversed();
    const std::int64_t n = ref.frames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SessionResult r =
            session.run(LoadLines(Track) + StartLines() + "wait 1\n" + c.script + "close\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_TRUE(r.rendered);
        const auto& ticks = r.log.ticks;
        // At 45 rpm the track's frame k sounds at output frame `start` + k.
        std::size_t i = 0;
        while (i < ticks.size() && ticks[i].rateHz == 0) ++i;
        ASSERT_LT(i, ticks.size());
        const std::int64_t start = FrameAt(ticks[i].t);
        // The tick where the sound stops or turns round, and the frame sounding then.
        while (i < ticks.size() && ticks[i].rateHz == 44100) ++i;
        ASSERT_LT(i, ticks.size());
        const std::int64_t sounding = FrameAt(ticks[i].t) - start;
        // The tick from which it sounds again.
        while (i < ticks.size() && ticks[i].rateHz == 0) ++i;
        ASSERT_LT(i, ticks.size());
        const std::int64_t again = FrameAt(ticks[i].t);

        const Sound& heard = c.backwards ? backwards : ref;
        const std::int64_t from = c.backwards ? n - sounding : sounding;
        // Aligned a tenth of a second on, past any frames that a wrong start skips or repeats.
        const std::int64_t lag = BestLag(r.sound, heard, from + DeviceRate / 10, 2048,
                                         again - from - 3000, again - from + 3000);
        const std::int64_t resumedAt = again - lag;  // frame of `heard` at `again`
        EXPECT_NEAR(static_cast<double>(resumedAt), static_cast<double>(from), 1.0)
            << "it goes on " << (resumedAt - from) * (c.backwards ? -1 : 1)
            << " frames off the frame that was sounding (negative: heard again)";
        EXPECT_GE(SnrDb(r.sound, heard, lag, resumedAt + Ramp, DeviceRate / 4), MinSnrDb);
    }
}

}  // namespace
}  // namespace acceptance
