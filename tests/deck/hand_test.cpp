// The hand on the record: the angle and turn tables, the needle drop, scratching and jog.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/ProcessGlobals.h"
#include "deck/HandControl.h"
#include "deck/Needle.h"
#include "deck/Platter.h"
#include "kit/MainDialogFixture.h"
#include "record/DeckGeometry.h"

namespace {

using testing_rezo77::MainDialogFixture;

TEST(HandAngle, ClockwiseFromStraightUp) {
    struct Case {
        float x, y, angle;
    };
    const Case cases[] = {
        {0, 10, 0.0f},
        {0, 0, 0.0f},  // the centre
        {10, 10, QuarterPi},
        {10, 0, HalfPi},
        {10, -10, HalfPi + QuarterPi},
        {0, -10, Pi},
        {-10, -10, Pi + QuarterPi},
        {-10, 0, Pi + HalfPi},
        {-10, 10, Pi + HalfPi + QuarterPi},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(HandAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
    }
}

TEST(HandTurn, OnlyTheTopCountsAsACrossing) {
    struct Case {
        float oldAngle, newAngle, turn;
        int direction;
    };
    const Case cases[] = {
        {0.1f, TwoPi - 0.1f, 0.2f, -1},  // counter-clockwise across the top
        {TwoPi - 0.1f, 0.1f, 0.2f, +1},  // clockwise across the top
        {1.0f, 0.5f, 0.5f, -1},           {0.5f, 1.0f, 0.5f, +1}, {1.0f, 1.0f, 0.0f, 0},
        {0.1f, Pi + 0.2f, Pi + 0.1f, +1},  // a jump across the bottom is measured directly
    };
    for (const Case& c : cases) {
        const HandTurnResult r = HandTurn(c.oldAngle, c.newAngle);
        EXPECT_NEAR(r.turn, c.turn, 1e-5) << c.oldAngle << "->" << c.newAngle;
        EXPECT_EQ(r.direction, c.direction);
    }
}

TEST(NeedleDropPosition, OnA460PixelPlatter) {
    const DeckGeometry g = ComputeDeckGeometry(460);
    ASSERT_EQ(g.grooveOuterRadius, 222u);
    ASSERT_EQ(g.grooveInnerRadius, 99u);
    ASSERT_EQ(g.grooveSpan, 123u);
    struct Case {
        float r, position;
    };
    for (const Case& c : {Case{222, 0.0f}, Case{160.5f, 0.5f}, Case{99, 1.0f}, Case{40, 1.0f},
                          Case{0, 1.0f}, Case{223, 0.0f}, Case{400, 0.0f}}) {
        EXPECT_FLOAT_EQ(NeedleDropPosition(g, c.r), c.position) << c.r;
    }
    const DeckGeometry none{};
    EXPECT_FLOAT_EQ(NeedleDropPosition(none, 0), 1.0f);  // no record yet: no division by 0
    EXPECT_FLOAT_EQ(NeedleDropPosition(none, 5), 0.0f);
}

// A deck with a 460-pixel record, active, past its first tick.
struct HandFixture : MainDialogFixture {
    HandFixture() {
        startActive();
        deck.deckGeometry = ComputeDeckGeometry(460);
        ticks(1);
    }
    // The platter picture's pixel at radius r and angle a (clockwise from up).
    static ui::Point At(float r, float a) {
        return ui::Point{static_cast<int>(std::lround(230 + r * std::sin(a))),
                         static_cast<int>(std::lround(230 - r * std::cos(a)))};
    }
    void press(ui::Point p) { sim.mouseDown(IDC_PLATTER, p); }
    void move(ui::Point p) { sim.mouseMove(IDC_PLATTER, p); }
    void release() { sim.mouseUp(); }
};

TEST(Hand, AQuarterTurnEvery250msScratchesAt60Rpm) {
    for (int direction : {+1, -1}) {
        HandFixture f;
        const float r = 200;
        float a = 1.0f;
        f.press(HandFixture::At(r, a));
        f.ticks(1);  // the grab: no motion between the two readings
        EXPECT_TRUE(f.deck.platter.handOnPlatter);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
        // The cursor lies on whole pixels: each tick's angle is off by up to 0.0035 rad at
        // this radius (about 1 rpm per reading), and the errors do not add up.
        const float step = HalfPi * 33.0f / 250.0f * static_cast<float>(direction);
        double sum = 0;
        const int n = 40;  // more than a full turn, across the top
        for (int i = 0; i < n; ++i) {
            a += step;
            f.move(HandFixture::At(r, a));
            f.ticks(1);
            EXPECT_NEAR(f.deck.platter.platterRpm, 60.0f * direction, 2.5f) << i;
            sum += f.deck.platter.platterRpm;
        }
        EXPECT_NEAR(sum / n, 60.0 * direction, 0.1);
        f.ticks(1);  // the hand rests: the record stands still
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
        f.release();
        f.ticks(1);
        EXPECT_FALSE(f.deck.platter.handOnPlatter);
    }
}

TEST(Hand, CrossingTheTopIsASmallTurn) {
    for (float from : {-0.05f, 0.05f}) {
        HandFixture f;
        f.press(HandFixture::At(200, from));
        f.ticks(1);
        f.move(HandFixture::At(200, -from));
        f.ticks(1);
        // 0.1 rad in 33 ms is about 29 rpm, forwards when moving clockwise.
        EXPECT_NEAR(f.deck.platter.platterRpm, from < 0 ? 29.0f : -29.0f, 1.0f);
    }
}

TEST(Hand, APressOutsideTheGroovesChangesNothingForTheWholePress) {
    HandFixture f;
    f.press(HandFixture::At(226, 0.3f));
    f.ticks(1);
    f.move(HandFixture::At(150, 1.3f));
    f.ticks(2);
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
    EXPECT_FALSE(f.deck.needleLifted);
}

TEST(Hand, WithTheNeedleLiftedAPressSetsItDownAndGrabsNothing) {
    for (float r : {222.0f, 160.5f, 90.0f, 228.0f}) {
        HandFixture f;
        f.sim.click(IDC_PICK_UP);
        ASSERT_TRUE(f.deck.needleLifted);
        f.press(HandFixture::At(r, 2.0f));
        f.ticks(1);
        EXPECT_FALSE(f.deck.needleLifted) << r;
        EXPECT_TRUE(f.dialog.control(IDC_PICK_UP).visible);
        EXPECT_FALSE(f.dialog.control(IDC_REPLACE).visible);
        f.move(HandFixture::At(r, 2.5f));
        f.ticks(2);
        EXPECT_FALSE(f.deck.platter.handOnPlatter);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
    }
}

TEST(Hand, JogWithTheMotorOffGivesZero) {
    HandFixture f;
    f.sim.click(IDC_JOG);
    f.press(HandFixture::At(200, 0.0f));
    f.ticks(1);
    f.move(HandFixture::At(200, 0.5f));
    f.ticks(1);
    EXPECT_TRUE(f.deck.platter.handOnPlatter);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
}

TEST(Hand, TheRightButtonDoesNothingToTheDeck) {
    HandFixture f;
    f.sim.mouseDown(IDC_PLATTER, HandFixture::At(200, 0.0f), false);
    f.ticks(1);
    f.move(HandFixture::At(200, 1.0f));
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.pressPhase, 0);
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    EXPECT_TRUE(f.dialog.hasCapture());
    f.sim.mouseUp(false);
    EXPECT_FALSE(f.dialog.hasCapture());
}

TEST(Hand, OddPressesGiveFiniteSpeeds) {
    // No record: all radii 0; a press at the exact centre still grabs.
    {
        MainDialogFixture f;
        f.startActive();
        f.sim.mouseDown(IDC_PLATTER, {230, 230});
        f.ticks(1);                               // the first tick after start: dt 0
        f.sim.mouseMove(IDC_PLATTER, {400, 30});  // a huge jump
        f.ticks(1);
        EXPECT_TRUE(std::isfinite(f.deck.platter.platterRpm));
        f.sim.mouseMove(IDC_PLATTER, {-3000, 9000});
        f.ticks(1);
        EXPECT_TRUE(std::isfinite(f.deck.platter.platterRpm));
    }
    // A grab and a turn within a tick that measured no time.
    {
        MainDialogFixture f;
        f.startActive();
        f.deck.deckGeometry = ComputeDeckGeometry(460);
        f.sim.mouseDown(IDC_PLATTER, HandFixture::At(200, 0.0f));
        uiState.leftButtonDown = true;
        f.dialog.fireTimer(0);  // the first tick: grab
        f.sim.mouseMove(IDC_PLATTER, HandFixture::At(200, 1.0f));
        f.dialog.fireTimer(0);  // no time has passed
        EXPECT_TRUE(f.deck.platter.handOnPlatter);
        EXPECT_TRUE(std::isfinite(f.deck.platter.platterRpm));
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
    }
}

}  // namespace
