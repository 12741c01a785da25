// A DJ controller in a scripted session: the jog wheel, touched and turned 18 counts of 360
// every 33 ms, holds the record and plays it at about 91 rpm; let go, the motor's speed
// returns. A bad mapping stops the session before anything runs.
#include <fstream>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("stereo44-cbr128.mp3");

class ControllerSessionTest : public AcceptanceTest {
  protected:
    std::string writeMap(const std::string& text) {
        const std::string path = (session.folder() / "controller.map").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ControllerSessionTest, TheTouchedWheelHoldsTheRecordAndTurnsIt) {
    const std::string map = writeMap(
        "jog_touch note 1 0x36\n"
        "jog_turn cc-rel64 1 0x21 ticks=360\n"
        "start note 1 0x0b\n");
    std::string script = LoadLines(Track) + "midi 90 0b 7f\nmidi 80 0b 00\nwait 0.5\n";
    script += "midi 90 36 7f\n";
    for (int i = 0; i < 30; ++i) script += "midi b0 21 52\nwait 0.033\n";
    script += "midi 80 36 00\nwait 0.3\nclose\n";
    session.runArgs(script, {"--controller", map, "--log", session.logPath().string(), "--render",
                             session.renderPath().string()});
    const SessionLogContents log = ReadSessionLog(session.logPath().string());
    const auto& ticks = log.ticks;
    std::size_t i = 0;
    while (i < ticks.size() && ticks[i].platterRpm != 45.0) ++i;  // a tap started the motor
    ASSERT_LT(i, ticks.size());
    while (i < ticks.size() && ticks[i].platterRpm == 45.0) ++i;
    ASSERT_LT(i, ticks.size());
    int turning = 0;
    for (; i < ticks.size() && ticks[i].platterRpm != 45.0; ++i) {
        if (ticks[i].platterRpm == 0.0) continue;  // the grab, before the first counts
        ++turning;
        EXPECT_NEAR(ticks[i].platterRpm, 90.9, 0.05) << "t " << ticks[i].t;
        EXPECT_EQ(ticks[i].rateHz, static_cast<long long>(ticks[i].platterRpm / 45.0 * 44100.0));
    }
    EXPECT_GE(turning, 29);
    EXPECT_LE(turning, 31);
    ASSERT_LT(i, ticks.size());
    EXPECT_EQ(ticks[i].rateHz, 44100) << "let go: the motor's speed";
}

TEST_F(ControllerSessionTest, ABadMappingIsRefusedWithItsLine) {
    const std::string map = writeMap("# fine\nstart note 1 0x0b\njog_turn cc-rel64 1 0x21\n");
    const SessionResult r = session.runArgs("wait 1\n", {"--controller", map});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.stderrText,
              "rezo77: " + map + ":3: jog_turn needs ticks=N, the wheel's counts per turn\n");
    const SessionResult missing = session.runArgs("wait 1\n", {"--controller", map + ".missing"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.stderrText.find("cannot read the mapping file"), std::string::npos);
}

}  // namespace
}  // namespace acceptance
