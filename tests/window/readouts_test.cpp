// The readouts' texts and the tap tempo.
#include "window/Readouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/FloatToInt.h"
#include "deck/TapTempo.h"
#include "kit/MainDialogFixture.h"
#include "window/DeckControls.h"

namespace {

using testing_rezo77::MainDialogFixture;

// The tap tempo's step of a tick of dtMs, on the dialog's input, its text shown as the window
// shows it.
void Tap(MainDialogFixture& f, float dtMs) {
    // A fresh result for each call means bpmText is set only when this tick produced a text. The
    // BPM control is written only in that case, so it keeps whatever it held before.
    DeckTickResult result;
    TapTempoTick(f.deck.tapTempo, ReadDeckInput(f.dialog), dtMs, result);
    if (result.bpmText) f.dialog.setText(IDC_BPM, *result.bpmText);
}

TEST(FormatTime, HoursUnpaddedMinutesAndSecondsTwoDigits) {
    // 3725 s is 1 h, 2 min and 5 s. Hours are not padded, so 360000 s shows as 100:00:00.
    EXPECT_EQ(FormatTime(3725), "1:02:05");
    EXPECT_EQ(FormatTime(59), "0:00:59");
    EXPECT_EQ(FormatTime(0), "0:00:00");
    EXPECT_EQ(FormatTime(360000), "100:00:00");
}

TEST(TruncateToInt32, TowardZeroLowBitsAndZeroForTheUndefined) {
    EXPECT_EQ(TruncateToInt32(185.9L), 185);
    EXPECT_EQ(TruncateToInt32(-1.9L), -1);
    // 2^32 + 7 keeps only its low 32 bits, giving 7.
    EXPECT_EQ(TruncateToInt32(4294967296.0L + 7), 7);  // low 32 bits
    // NaN, infinities and values far outside the 32-bit range all give 0 instead of undefined
    // behaviour.
    EXPECT_EQ(TruncateToInt32(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncateToInt32(std::numeric_limits<long double>::infinity()), 0);
    EXPECT_EQ(TruncateToInt32(1e30L), 0);
    EXPECT_EQ(TruncateToInt32(-1e30L), 0);
}

TEST(TimeReadouts, ATrackOf200SecondsAtPlus8Percent) {
    // 48.6 rpm is 45 plus 8%. The expected total is 200 / 1.08 ≈ 185.2 s, shown as 0:03:05.
    // Halfway, elapsed and remaining are each about 92.6 s and each is truncated to 1:32, so the
    // two need not add up to the total.
    const long double rpm = 45.0L * 1.08L;
    struct Case {
        double position;
        const char *elapsed, *remaining, *total;
    };
    const Case cases[] = {
        {0.0, "0:00:00", "-0:03:05", "[0:03:05]"},
        {0.5, "0:01:32", "-0:01:32", "[0:03:05]"},
        {1.0, "0:03:05", "-0:00:00", "[0:03:05]"},
    };
    for (const Case& c : cases) {
        const TimeTexts t = FormatTimeReadouts(rpm, 200.0, c.position);
        EXPECT_EQ(t.elapsed, c.elapsed);
        EXPECT_EQ(t.remaining, c.remaining);
        EXPECT_EQ(t.total, c.total);
    }
}

TEST(TimeReadouts, NoTrackShowsZeros) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A zero or NaN length with a NaN position shows zeros in all three readouts and keeps their
    // sign and brackets.
    for (double length : {0.0, nan}) {
        const TimeTexts t = FormatTimeReadouts(45.0L, length, nan);
        EXPECT_EQ(t.elapsed, "0:00:00");
        EXPECT_EQ(t.remaining, "-0:00:00");
        EXPECT_EQ(t.total, "[0:00:00]");
    }
}

TEST(SpeedReadouts, PitchTextsFollowTheSlidersAndInvertButNotQuartzLock) {
    MainDialogFixture f;
    f.start();
    // The expected texts show 1024 slider steps per percent: 8192 is 8.00% and -512 is -0.50%.
    // Every readout text ends in a space.
    f.sim.setSlider(IDC_PITCH, 8192);
    f.sim.setSlider(IDC_FINE_PITCH, -512);
    f.sim.click(IDC_QUARTZ_LOCK);
    UpdateSpeedReadouts(f.dialog);
    EXPECT_EQ(f.dialog.text(IDC_PITCH_TEXT), "8.00% ");
    EXPECT_EQ(f.dialog.text(IDC_FINE_PITCH_TEXT), "-0.50% ");
    // Invert flips the sign of both pitch texts, while quartz lock changes neither.
    f.sim.click(IDC_INVERT_PITCH);
    UpdateSpeedReadouts(f.dialog);
    EXPECT_EQ(f.dialog.text(IDC_PITCH_TEXT), "-8.00% ");
    EXPECT_EQ(f.dialog.text(IDC_FINE_PITCH_TEXT), "0.50% ");
    EXPECT_EQ(f.dialog.text(IDC_RPM), "0.00 rpm ");
}

// The tap tempo over a list of ticks: each with its milliseconds and whether Beat is held.
struct Tick {
    float dtMs;
    bool beat;
    // Shift defaults to released, so a case can give just the milliseconds and the Beat state.
    bool shift = false;
};

// Each tick sets Beat and Shift, clears the BPM text, runs one tap step and ends the poll. An
// empty entry therefore means that tick showed no new tempo.
std::vector<std::string> Taps(MainDialogFixture& f, const std::vector<Tick>& ticks) {
    std::vector<std::string> shown;
    for (const Tick& t : ticks) {
        if (t.beat) {
            f.sim.pressButton(IDC_BEAT);
        } else {
            f.sim.releaseButton(IDC_BEAT, false);
        }
        if (t.shift) {
            f.sim.keyDown(ui::VkShift);
        } else {
            f.sim.keyUp(ui::VkShift);
        }
        f.dialog.setText(IDC_BPM, "");
        Tap(f, t.dtMs);
        f.dialog.endPoll();  // as the deck timer's message ends
        shown.push_back(f.dialog.text(IDC_BPM));
    }
    return shown;
}

// The first tap has no earlier tap, so it shows 0.0. Later taps come every 250 + 250 = 500 ms, and
// 60000 / 500 = 120.
TEST(TapTempo, HalfSecondTapsAfterAPauseShow120) {
    MainDialogFixture f;
    f.startActive();
    const auto shown = Taps(f, {{9000, true},
                                {250, false},
                                {250, true},
                                {250, false},
                                {250, true},
                                {250, false},
                                {250, true}});
    EXPECT_EQ(shown, (std::vector<std::string>{"0.0 bpm ", "", "120.0 bpm ", "", "120.0 bpm ", "",
                                               "120.0 bpm "}));
}

TEST(TapTempo, AGapOfTwiceThePreviousStartsANewSeries) {
    MainDialogFixture f;
    f.startActive();
    const auto shown = Taps(f, {{9000, true},  // after a long pause
                                {300, false},
                                {300, true},  // 0.6 s later
                                {700, false},
                                {700, true}});  // 1.4 s later: twice 0.6 s and more
    // 600 ms between taps gives 60000 / 600 = 100 bpm. The next gap of 1400 ms is at least 2 ×
    // 600, so it restarts the series and shows 0.0.
    EXPECT_EQ(shown, (std::vector<std::string>{"0.0 bpm ", "", "100.0 bpm ", "", "0.0 bpm "}));
}

TEST(TapTempo, HoldingCountsOneTapAndShiftStartsAnew) {
    MainDialogFixture f;
    f.startActive();
    const auto shown = Taps(f, {{9000, true},
                                {250, true},  // still held: no tap
                                {250, false},
                                {500, true},
                                {100, false},
                                {900, true, true}});  // Shift + Beat: the first of a new series
    // The held tick adds no tap, so the second tap's gap runs from the first press: 250 + 250 +
    // 500 = 1000 ms, which gives 60 bpm. With Shift the following 1000 ms gap starts a new series
    // and shows 0.0 instead of 60.
    EXPECT_EQ(shown, (std::vector<std::string>{"0.0 bpm ", "", "", "60.0 bpm ", "", "0.0 bpm "}));
}

TEST(TapTempo, TabCountsOnlyWhileTheWindowIsActive) {
    MainDialogFixture f;
    f.startActive();
    EXPECT_TRUE(f.sim.keyDown(ui::VkTab));  // reserved: it never moves the focus
    f.dialog.setText(IDC_BPM, "");
    // A held Tab counts as Beat while the window is active.
    Tap(f, 10);
    EXPECT_EQ(f.dialog.text(IDC_BPM), "0.0 bpm ");
    f.sim.keyUp(ui::VkTab);
    // Tab is released before deactivating, so the next press counts as a new tap.
    Tap(f, 10);

    f.sim.deactivate();
    f.sim.keyDown(ui::VkTab);
    f.dialog.setText(IDC_BPM, "");
    // After deactivation a held Tab produces no text, so the cleared field stays empty.
    Tap(f, 500);
    EXPECT_EQ(f.dialog.text(IDC_BPM), "");
}

// The same taps read the same tempo however long the program has run: four taps 15 ticks of
// 33 ms apart are 121.2 bpm (a clock in single precision read 120.5 after 2 hours and 128.0
// after 9).
TEST(TapTempo, TheTempoDoesNotDriftWithTheUptime) {
    for (double hours : {0.0, 2.0, 9.0, 100.0}) {
        MainDialogFixture f;
        f.startActive();
        // The tap clock counts seconds, so this starts it at the given uptime.
        f.deck.tapTempo.tapClock = hours * 3600.0;
        std::vector<Tick> ticks;
        // Each tap is followed by 14 idle ticks, so taps are 15 × 33 = 495 ms apart and 60000 /
        // 495 ≈ 121.2. Entry 45 is the fourth tap, at 3 × 15.
        for (int tap = 0; tap < 4; ++tap) {
            ticks.push_back({33, true});
            for (int i = 0; i < 14; ++i) ticks.push_back({33, false});
        }
        const auto shown = Taps(f, ticks);
        EXPECT_EQ(shown[45], "121.2 bpm ") << hours << " h";
    }
}

TEST(TapTempo, TicksOfTheDeckTimerFeedTheTapClock) {
    MainDialogFixture f;
    f.startActive();
    // The first of the 30 ticks adds nothing, so the clock advances by 29 × 33 ms.
    f.ticks(30);
    EXPECT_NEAR(f.deck.tapTempo.tapClock, 29 * 0.033, 1e-4);  // the first tick measures 0
}

}  // namespace
