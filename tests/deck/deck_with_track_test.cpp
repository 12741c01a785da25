// The platter driving the real player on a track in the temporary files.
#include <gtest/gtest.h>

#include <cmath>

#include "base/ProcessGlobals.h"
#include "deck/Needle.h"
#include "deck/Platter.h"
#include "kit/MainDialogFixture.h"
#include "record/DeckGeometry.h"
#include "window/Readouts.h"

namespace {

using testing_rezo77::MainDialogFixture;

// Opens a track of the given length in seconds on an active deck, then runs one tick so that every
// later tick measures 33 ms of virtual time.
struct TrackFixture : MainDialogFixture {
    explicit TrackFixture(double seconds = 20) {
        startActive();
        openTrack(seconds);
        ticks(1);  // the first tick measures no time
    }
    // Start acts at the tick that sees the press, so the motor is on when this returns. The
    // platter speed is still the old one until the caller's next tick.
    void startMotor() {
        sim.pressButton(IDC_START);
        ticks(1);
        sim.releaseButton(IDC_START);
    }
};

// A press toggles the motor once at the tick that sees it, and holding the button never toggles it
// again. The speed reaches 45 rpm only at the following tick. Space toggles in the same way.
TEST(StartWithTrack, OnePressSwitchesOnceAndTheSpeedFollowsOneTickLater) {
    TrackFixture f;
    f.sim.pressButton(IDC_START);
    f.ticks(1);
    EXPECT_TRUE(f.deck.platter.motorOn);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);  // the tick that saw the press sends the old speed
    f.ticks(3);                                  // held: no further switch
    EXPECT_TRUE(f.deck.platter.motorOn);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
    // At the nominal 45 rpm the player runs at 44100 Hz.
    EXPECT_EQ(deckPlayer.rateHz(), 44100);
    EXPECT_EQ(f.dialog.text(IDC_RPM), "45.00 rpm ");
    f.sim.releaseButton(IDC_START);
    f.ticks(1);
    EXPECT_TRUE(f.sim.keyDown(ui::VkSpace));  // the key does the same
    f.ticks(1);
    // Switching off shows at once in motorOn, but the speed sent at that tick is still the old 45.
    EXPECT_FALSE(f.deck.platter.motorOn);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);  // exactly 0 the first tick after switching off
}

TEST(StartWithTrack, ThePlayPositionFollowsVirtualTime) {
    TrackFixture f(20);
    f.startMotor();
    const double before = deckPlayer.position();
    f.ticks(60);  // 1.98 s
    // The position is a 0..1 fraction of the 20-second track, so the change times 20 is seconds
    // played: 60 ticks × 33 ms = 1.98 s, within 0.05 s.
    EXPECT_NEAR((deckPlayer.position() - before) * 20.0, 1.98, 0.05);
}

// Reverse play negates the target, and quartz lock pins it to exactly 45 whatever the pitch slider
// says, so the speed is exactly -45. The Nudge offset is not negated: +1.125 rpm/s over 31 ticks
// of 33 ms adds 1.150875, giving -43.849125, a slower speed backwards.
TEST(Motor, ReversePlayNegatesOnlyTheTarget) {
    TrackFixture f;
    f.startMotor();
    f.sim.click(IDC_REVERSE_PLAY);
    f.sim.click(IDC_QUARTZ_LOCK);
    f.sim.setSlider(IDC_PITCH, 8192);
    // The clicks made between ticks all take effect at this tick.
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.platterRpm, -45.0f);
    f.ticks(1);
    EXPECT_EQ(f.dialog.text(IDC_RPM), "-45.00 rpm ");
    f.sim.pressButton(IDC_NUDGE);
    f.ticks(31);
    EXPECT_NEAR(f.deck.platter.platterRpm, -45.0f + 1.125f * 31 * 0.033f,
                1e-3);  // slower backwards
}

// Thirty ticks of 33 ms are 0.99 s, so Nudge adds 1.125 × 0.99 = 1.11375 rpm to 45. A single tick
// after release brings the speed back to exactly 45.
TEST(Motor, NudgeAddsAbout1125PerSecondAndDropsAtRelease) {
    TrackFixture f;
    f.startMotor();
    // This extra tick lets the speed reach 45 before Nudge is pressed.
    f.ticks(1);
    f.sim.pressButton(IDC_NUDGE);
    f.ticks(30);
    EXPECT_NEAR(f.deck.platter.platterRpm, 45.0f + 1.125f * 0.99f, 1e-3);
    f.sim.releaseButton(IDC_NUDGE);
    f.ticks(1);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
}

// Set Cue stores the play position at the tick that sees the press, and the stored cue stays fixed
// while the button is held. Ctrl+C moves the player back to it. Ctrl is never released after it
// goes down for Ctrl+C, so the final keys are Ctrl+Shift+S, which puts the cue at 0.
TEST(Cue, SetCueKeepsThePositionOfThePressAndCueReturnsThere) {
    TrackFixture f;
    f.startMotor();
    f.ticks(30);
    f.sim.pressButton(IDC_SET_CUE);
    f.ticks(1);
    const float cue = f.deck.platter.cuePoint;
    EXPECT_GT(cue, 0.0f);
    f.ticks(30);  // held: the cue does not follow the play
    EXPECT_EQ(f.deck.platter.cuePoint, cue);
    f.sim.releaseButton(IDC_SET_CUE);
    f.ticks(30);
    f.sim.keyDown(ui::VkControl);
    f.sim.keyDown('C');  // Ctrl+C: Cue
    f.ticks(1);
    // A tolerance of 2e-4 of a 20-second track is 4 ms.
    EXPECT_NEAR(deckPlayer.position(), cue, 2e-4);
    f.sim.keyUp('C');
    // Shift + Set Cue: the cue goes to the start, once per press.
    f.sim.keyDown(ui::VkShift);
    f.sim.keyDown('S');
    f.ticks(2);
    EXPECT_EQ(f.deck.platter.cuePoint, 0.0f);
}

// After deactivation the Ctrl+S shortcut leaves the cue at 0, but the Set Cue button still sets
// it.
TEST(Cue, KeysDoNothingWhileInactiveButButtonsDo) {
    TrackFixture f;
    f.startMotor();
    f.ticks(30);
    f.sim.deactivate();
    f.sim.keyDown(ui::VkControl);
    f.sim.keyDown('S');
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.cuePoint, 0.0f);
    f.sim.pressButton(IDC_SET_CUE);
    f.ticks(1);
    EXPECT_GT(f.deck.platter.cuePoint, 0.0f);
}

// At +8 % the 200-second track lasts 200 / 1.08 ≈ 185.2 s, shown as 0:03:05, so the total is given
// at the pitched speed. Half way is about 92.6 s, which shows as 0:01:32 elapsed and -0:01:32
// remaining. The speed reads 0 because the motor is off.
TEST(Readouts, ATrackOf200SecondsAtPlus8Percent) {
    MainDialogFixture f;
    f.startActive();
    f.openTrack(200, 8000, 1);
    f.sim.setSlider(IDC_PITCH, 8192);
    deckPlayer.setPosition(0.5f);
    f.ticks(1);
    EXPECT_EQ(f.dialog.text(IDC_TIME_TOTAL), "[0:03:05]");
    EXPECT_EQ(f.dialog.text(IDC_TIME_ELAPSED), "0:01:32");
    EXPECT_EQ(f.dialog.text(IDC_TIME_REMAINING), "-0:01:32");
    EXPECT_EQ(f.dialog.text(IDC_PITCH_TEXT), "8.00% ");
    EXPECT_EQ(f.dialog.text(IDC_RPM), "0.00 rpm ");
}

// The platter picture's pixel at radius r and angle a (clockwise from up).
ui::Point At(float r, float a) {
    // The centre 230 is half of the 460-pixel platter that the tests pass to ComputeDeckGeometry.
    // Screen y grows downward, so up is minus the cosine. lround puts the point on a whole pixel.
    return ui::Point{static_cast<int>(std::lround(230 + r * std::sin(a))),
                     static_cast<int>(std::lround(230 - r * std::cos(a)))};
}

// With the needle lifted, a press drops the needle at the groove under the cursor. The outer
// radius 222 maps to 0, the inner radius 99 maps to 1, and 160.5 maps to half way. Radius 30 lies
// inside the grooves and maps to 1. The two corner points lie about 318 and 236 pixels from the
// centre, beyond the outer groove, and map to 0. The press never leaves a hand on the platter.
TEST(HandWithTrack, TheLiftedNeedleGoesDownAtTheGrooveUnderTheCursor) {
    struct Case {
        ui::Point p;
        double position;
    };
    const Case cases[] = {
        {At(222, 0), 0.0},   {At(160.5f, 0), 0.5}, {At(99, 0), 1.0},
        {At(30, 1.0f), 1.0}, {{455, 455}, 0.0},    {{5, 300}, 0.0},
    };
    for (const Case& c : cases) {
        TrackFixture f;
        // The geometry is set for 460 pixels so that the radii match the centre used by At.
        f.deck.deckGeometry = ComputeDeckGeometry(460);
        f.sim.click(IDC_PICK_UP);
        f.sim.mouseDown(IDC_PLATTER, c.p);
        f.ticks(1);
        // The cursor lies on whole pixels: half a pixel is 1/246 of the groove span.
        EXPECT_NEAR(deckPlayer.position(), c.position, 1.0 / 240) << c.p.x << "," << c.p.y;
        EXPECT_FALSE(f.deck.needleLifted);
        EXPECT_FALSE(f.deck.platter.handOnPlatter);
    }
}

TEST(HandWithTrack, AStillHandStopsTheRecordAtOnceAndReleaseResumes) {
    TrackFixture f;
    f.deck.deckGeometry = ComputeDeckGeometry(460);
    f.startMotor();
    f.ticks(3);
    // Radius 180 lies between the grooves, so the press grabs the record instead of missing it.
    f.sim.mouseDown(IDC_PLATTER, At(180, 1.0f));
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
    EXPECT_EQ(deckPlayer.rateHz(), 0);
    f.ticks(2);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
    f.sim.mouseUp();
    f.ticks(1);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
}

// In jog mode the hand's speed is divided by 60 and added to the motor. A hand turning at 60 rpm
// adds 1 rpm, so 45 becomes 46.
TEST(HandWithTrack, JogAddsASixtiethOfTheScratchOnTopOfTheMotor) {
    TrackFixture f;
    f.deck.deckGeometry = ComputeDeckGeometry(460);
    f.sim.click(IDC_JOG);
    f.startMotor();
    f.ticks(1);
    float a = 0.5f;
    f.sim.mouseDown(IDC_PLATTER, At(200, a));
    f.ticks(1);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);  // grabbed, no motion yet
    double sum = 0;
    // Each step of π/2 × 33/250 ≈ 0.2073 rad per 33 ms tick is a quarter turn every 250 ms.
    for (int i = 0; i < 20; ++i) {
        a += HalfPi * 33.0f / 250.0f;  // 60 rpm of hand: 1 revolution per second
        f.sim.mouseMove(IDC_PLATTER, At(200, a));
        f.ticks(1);
        sum += f.deck.platter.platterRpm;
    }
    // Averaging over 20 readings evens out the whole-pixel rounding of each single reading.
    EXPECT_NEAR(sum / 20, 46.0, 0.01);
}

}  // namespace
