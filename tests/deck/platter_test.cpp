// The platter's tick: target speed, frame clock, Start, Nudge/Twist and the pitch keys.
#include "deck/Platter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "deck/DeckTick.h"
#include "deck/FrameClock.h"
#include "deck/TargetRpm.h"
#include "kit/MainDialogFixture.h"
#include "platform/sys/Clock.h"
#include "window/DeckControls.h"

namespace {

using testing_rezo77::MainDialogFixture;

// Pitch and fine pitch add as percentages. 8192 is +8 % (48.6), and invert turns it into -8 %
// (41.4). In the ±20 range, 20480 is +20 % (54). Fine 1024 is +1 % (45.45). Both sliders negative
// give -9 %: 45 × 0.91 = 40.95. Quartz lock overrides every other setting with 45.
TEST(TargetRpm, SlidersInvertAndQuartzLock) {
    struct Case {
        bool range20;
        int pitch, fine;
        bool invert, quartz;
        float rpm;
    };
    const Case cases[] = {
        {false, 0, 0, false, false, 45.0f},     {false, 8192, 0, false, false, 48.6f},
        {false, 8192, 0, true, false, 41.4f},   {true, 20480, 0, false, false, 54.0f},
        {false, 0, 1024, false, false, 45.45f}, {false, -8192, -1024, false, false, 40.95f},
        {true, 20480, 1024, true, true, 45.0f},
    };
    for (const Case& c : cases) {
        MainDialogFixture f;
        f.start();
        if (c.range20) f.sim.click(IDC_RANGE_20);
        f.sim.setSlider(IDC_PITCH, c.pitch);
        f.sim.setSlider(IDC_FINE_PITCH, c.fine);
        if (c.invert) f.sim.click(IDC_INVERT_PITCH);
        if (c.quartz) f.sim.click(IDC_QUARTZ_LOCK);
        // TargetRpm reads only what ReadPitchControls takes from the dialog, and its result is
        // compared as a float.
        EXPECT_FLOAT_EQ(static_cast<float>(TargetRpm(ReadPitchControls(f.dialog))), c.rpm)
            << c.pitch << " " << c.fine;
    }
}

// With quartz lock the long double result equals 45 exactly, not just to float precision.
TEST(TargetRpm, QuartzLockIsExactlyNominal) {
    MainDialogFixture f;
    f.start();
    f.sim.setSlider(IDC_PITCH, 777);
    f.sim.click(IDC_QUARTZ_LOCK);
    EXPECT_EQ(TargetRpm(ReadPitchControls(f.dialog)), 45.0L);
}

// The simulated front end's clock drives sys::PerformanceCounter. Each call returns the
// milliseconds since the previous call, and the first call has no earlier reading, so it returns
// 0.
TEST(FrameClock, MeasuresTheVirtualTimeBetweenCalls) {
    sim::SimFrontEnd sim;
    FrameClock clock;
    const auto elapsed = [&] {
        return clock.elapsedMs(sys::PerformanceCounter(), sys::PerformanceFrequency());
    };
    EXPECT_EQ(elapsed(), 0.0);  // the first call
    sim.clock().advanceMs(33);
    EXPECT_DOUBLE_EQ(elapsed(), 33.0);
    sim.clock().advanceMs(12.5);
    EXPECT_DOUBLE_EQ(elapsed(), 12.5);
}

// A frequency of 0 gives 0 ms on every call, never an infinity or NaN from dividing by it.
TEST(FrameClock, WithoutACounterTimeIsZeroNeverUndefined) {
    sim::SimFrontEnd sim;
    sim.clock().setFrequency(0);
    FrameClock clock;
    for (int i = 0; i < 3; ++i) {
        sim.clock().advanceMs(33);
        const double ms = clock.elapsedMs(sys::PerformanceCounter(), sys::PerformanceFrequency());
        EXPECT_TRUE(std::isfinite(ms));
        EXPECT_EQ(ms, 0.0);
    }
}

// Without an open track, neither the Start button nor Space switches the motor on.
TEST(Start, WithNoTrackTheMotorStaysOff) {
    MainDialogFixture f;
    f.startActive();
    f.sim.pressButton(IDC_START);
    f.ticks(3);
    f.sim.releaseButton(IDC_START);
    f.sim.keyDown(ui::VkSpace);
    f.ticks(3);
    EXPECT_FALSE(f.deck.platter.motorOn);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
}

// Ticks n times while the given button is held; returns nudgeRpm after each tick.
std::vector<float> HoldFor(MainDialogFixture& f, std::vector<int> buttons, int n) {
    for (int id : buttons) f.sim.pressButton(id);
    std::vector<float> offsets;
    for (int i = 0; i < n; ++i) {
        f.ticks(1);
        offsets.push_back(f.deck.platter.nudgeRpm);
    }
    // The buttons are released without a tick, so the release acts at the caller's next tick.
    for (int id : buttons) f.sim.releaseButton(id, false);
    return offsets;
}

// Thirty ticks of 33 ms give 1.125 × 0.99 = 1.11375 for Nudge and -0.9 × 0.99 = -0.891 for Twist.
// The offset goes back to 0 at the first tick after release.
TEST(Nudge, GrowsByItsRateAndDropsToZeroOnRelease) {
    struct Case {
        std::vector<int> buttons;
        float ratePerSecond;
    };
    const Case cases[] = {
        {{IDC_NUDGE}, 1.125f},
        {{IDC_TWIST}, -0.9f},
        {{IDC_NUDGE, IDC_TWIST}, 1.125f},  // Nudge wins
    };
    for (const Case& c : cases) {
        MainDialogFixture f;
        f.startActive();
        f.ticks(1);  // the first tick measures no time
        const auto offsets = HoldFor(f, c.buttons, 30);
        EXPECT_NEAR(offsets.back(), c.ratePerSecond * 30 * 0.033f, 1e-4);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);  // motor off: no effect on the speed
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.nudgeRpm, 0.0f);
    }
}

// The right arrow works like Nudge. After deactivation every key counts as up, so the offset is 0
// at the next tick.
TEST(Nudge, TheArrowKeysActOnlyWhileActive) {
    MainDialogFixture f;
    f.startActive();
    f.ticks(1);
    EXPECT_TRUE(f.sim.keyDown(ui::VkRight));
    f.ticks(2);
    EXPECT_GT(f.deck.platter.nudgeRpm, 0.0f);
    f.sim.deactivate();  // every key counts as up
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.nudgeRpm, 0.0f);
}

// The step grows by 2 for each tick held (2, 4, 6, 8), so the slider reads 2, 6, 12 and 20. Down
// raises the position and Up lowers it. With Shift, the fine slider moves instead. When both
// arrows are held, Down wins.
TEST(PitchKeys, StepsGrowWhileHeldAndResetOnRelease) {
    struct Case {
        std::vector<int> keys;
        int slider;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {{ui::VkDown}, IDC_PITCH, {2, 6, 12, 20}},
        {{ui::VkUp}, IDC_PITCH, {-2, -6, -12, -20}},
        {{ui::VkShift, ui::VkDown}, IDC_FINE_PITCH, {2, 6, 12, 20}},
        {{ui::VkShift, ui::VkUp}, IDC_FINE_PITCH, {-2, -6, -12, -20}},
        {{ui::VkUp, ui::VkDown}, IDC_PITCH, {2, 6, 12, 20}},  // Down wins
    };
    for (const Case& c : cases) {
        MainDialogFixture f;
        f.startActive();
        for (int vk : c.keys) f.sim.keyDown(vk);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            f.ticks(1);
            seen.push_back(f.dialog.sliderPosition(c.slider));
        }
        EXPECT_EQ(seen, c.positions);
        for (int vk : c.keys) f.sim.keyUp(vk);
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.pitchKeyStep, 0);
    }
}

// From 1020 the steps of 2, 4 and 6 would pass 1024, but the slider stops at its maximum of 1024.
// After deactivation the keys count as up, so the slider stays put and the step resets.
TEST(PitchKeys, TheSliderKeepsItsRangeAndInactiveKeysDoNothing) {
    MainDialogFixture f;
    f.startActive();
    f.sim.setSlider(IDC_FINE_PITCH, 1020);
    f.sim.keyDown(ui::VkShift);
    f.sim.keyDown(ui::VkDown);
    f.ticks(3);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_FINE_PITCH), 1024);
    f.sim.deactivate();
    f.ticks(3);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_FINE_PITCH), 1024);
    EXPECT_EQ(f.deck.platter.pitchKeyStep, 0);
}

}  // namespace
