// The hand on the record: a press on the grooves with the motor on holds it still (silence),
// and a hand that turns a quarter turn every 250 ms plays it at 60 rpm, forwards clockwise and
// backwards counter-clockwise; letting go gives the record back to the motor.
#include <cmath>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

const std::string Track = Fixture("stereo44-cbr128.mp3");

constexpr double Pi = 3.14159265358979323846;
constexpr double TickSeconds = 0.033;
constexpr int Radius = 200;  // on the grooves (99 .. 222)

// A `mouse move` to the point of the circle at `angle` radians, clockwise from straight up.
std::string MoveTo(double angle) {
    const long x = 230 + std::lround(Radius * std::sin(angle));
    const long y = 230 - std::lround(Radius * std::cos(angle));
    return "mouse move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

constexpr int TurnTicks = 30;

// Nearly a whole turn of the hand (30 ticks, 0.99 of a turn) at a quarter turn per 250 ms, one
// step per tick, from angle `from` (`direction` +1 clockwise, -1 counter-clockwise); returns
// the angle where it ends.
double NearlyWholeTurn(std::string& script, double from, int direction) {
    const double step = direction * TickSeconds / 0.25 * Pi / 2;
    for (int k = 1; k <= TurnTicks; ++k) script += MoveTo(from + k * step) + "wait 0.033\n";
    return from + TurnTicks * step;
}

class ScratchTest : public AcceptanceTest {};

TEST_F(ScratchTest, TheHandHoldsTheRecordAndTurnsItAt60Rpm) {
    std::string script =
        LoadLines(Track) + StartLines() + "wait 0.5\nmouse down 230 30\nwait 0.3\n";
    const double end = NearlyWholeTurn(script, 0.0, +1);
    script += "wait 0.3\n";
    NearlyWholeTurn(script, end, -1);
    script += "wait 0.1\nmouse up\nwait 0.3\nclose\n";
    const SessionResult r = session.run(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.rendered);
    const auto& ticks = r.log.ticks;

    // Phases of the press, in the order the script plays them.
    std::size_t i = 0;
    while (i < ticks.size() && ticks[i].rateHz == 0) ++i;  // the motor starts
    while (i < ticks.size() && ticks[i].rateHz != 0) ++i;  // the hand holds the record
    ASSERT_LT(i, ticks.size());
    const double grabbed = ticks[i].t;
    const double positionAtGrab = ticks[i].position;
    std::size_t held = 0;
    for (; i < ticks.size() && ticks[i].platterRpm == 0.0; ++i, ++held) {
        EXPECT_EQ(ticks[i].rateHz, 0);
        EXPECT_TRUE(ticks[i].motorOn);
    }
    EXPECT_GE(held, 8u) << "0.3 s held still";
    ASSERT_LT(i, ticks.size());
    EXPECT_EQ(Peak(r.sound, FrameAt(grabbed) + Ramp, FrameAt(ticks[i].t)), 0)
        << "a held record is silent";

    struct Turn {
        double rpm;
        const char* what;
    };
    for (const Turn& turn : {Turn{60.0, "clockwise"}, Turn{-60.0, "counter-clockwise"}}) {
        SCOPED_TRACE(turn.what);
        double sum = 0;
        int count = 0;
        const double from = ticks[i].t;
        for (; i < ticks.size() && ticks[i].platterRpm != 0.0; ++i, ++count) {
            sum += ticks[i].platterRpm;
            EXPECT_NEAR(ticks[i].platterRpm, turn.rpm, 3.0) << "t " << ticks[i].t;
            EXPECT_EQ(ticks[i].rateHz,
                      static_cast<long long>(ticks[i].platterRpm / 45.0 * 44100.0));
        }
        EXPECT_EQ(count, TurnTicks);
        EXPECT_NEAR(sum / count, turn.rpm, 0.2) << "the turn in " << count << " ticks";
        ASSERT_LT(i, ticks.size());
        EXPECT_GT(Peak(r.sound, FrameAt(from) + Ramp, FrameAt(ticks[i].t)), 5000) << "it sounds";
        // The hand rests: the record stands still.
        const double rest = ticks[i].t;
        for (; i < ticks.size() && ticks[i].rateHz == 0; ++i) EXPECT_EQ(ticks[i].platterRpm, 0.0);
        ASSERT_LT(i, ticks.size());
        EXPECT_EQ(Peak(r.sound, FrameAt(rest) + Ramp, FrameAt(ticks[i].t)), 0) << "at rest";
    }
    // Nearly a turn forwards and the same back: the record is where the hand took it, give or take
    // what the player replays at each change of direction (a tick of sound at most).
    EXPECT_NEAR(ticks[i - 1].position, positionAtGrab, TickSeconds * 1.34 / 3.0);
    // Let go: the motor has the record again.
    EXPECT_EQ(ticks[i].rateHz, 44100);
    EXPECT_EQ(ticks[i].platterRpm, 45.0);
}

}  // namespace
}  // namespace acceptance
