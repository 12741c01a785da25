// The deck under a timecode record, tick by tick: the modes, what the record's speed and
// place do to the player, and which controls still act. The tick reads a DeckInput built
// here; the dialog only holds the player's track (its own timer never runs).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "audio/DeckPlayer.h"
#include "audio/TimecodeFeed.h"
#include "controller/ControllerMap.h"
#include "deck/DeckTick.h"
#include "deck/TimecodeMode.h"
#include "kit/MainDialogFixture.h"
#include "timecode/TimecodeFormat.h"
#include "window/ControlIds.h"
#include "window/DeckHotKeys.h"
#include "window/MainDialog.h"
#include "window/TimecodeStatus.h"

namespace {

using testing_rezo77::MainDialogFixture;

// Player positions are fractions of this length, so 0.5 is 10 s and the cue at 0.25 is 5 s.
constexpr double TrackSeconds = 20.0;

// A 20-second track half way, the cue at a quarter, under a record of serato_2a (the feed
// is only what says timecode is on: the tick reads the signal from its input).
struct TimecodeFixture : MainDialogFixture {
    TimecodeFeed feed{*timecode::FindTimecodeFormat("serato_2a")};
    // This is the virtual counter for DeckInput. It is read at 1000 counts per second and advances
    // 33 counts per input, so each tick measures 33 ms.
    std::int64_t clock = 0;

    explicit TimecodeFixture(TimecodeMode mode) {
        startActive();
        openTrack(TrackSeconds);
        deckPlayer.setPosition(0.5f);
        deck.platter.cuePoint = 0.25f;
        deck.timecode.feed = &feed;
        deck.timecode.mode = mode;
    }
    // Each call stamps the next 33 ms of clock onto the input. It also gives a 460-pixel square
    // platter, an active window, pitch ranges of ±8192 and fine ranges of ±1024, and the caller's
    // record signal.
    DeckInput input(const RecordSignal& record) {
        DeckInput in;
        clock += 33;
        in.clockCount = clock;
        in.clockFrequency = 1000;
        in.platterWidth = in.platterHeight = 460;
        in.windowActive = true;
        in.pitchRange = {-8192, 8192};
        in.finePitchRange = {-1024, 1024};
        in.timecode = record;
        return in;
    }
    // The tick is run directly on the deck, because the dialog's own timer never fires here.
    void tick(const RecordSignal& record) { DeckTick(deck, input(record)); }
    double trackSeconds() const { return deckPlayer.position() * TrackSeconds; }
};

// Without a place, hasPlace is false and placeSeconds is 0.
RecordSignal Locked(double speed, std::optional<double> place = std::nullopt) {
    RecordSignal s;
    s.locked = true;
    s.speed = speed;
    s.hasPlace = place.has_value();
    s.placeSeconds = place.value_or(0.0);
    return s;
}

// The speed readout is 45 × the record's speed: 1.08 gives 48.6, 0.9 gives 40.5 and -0.5 gives
// -22.5. The player's rate is ±44100 by direction alone. In absolute mode a place of 12 s jumps
// there. A place of 10.02 s is close enough to the current 10 s that no jump happens. A place of
// 25 s is past the 20-second track, so it is ignored. Relative mode never uses the place. Without
// lock both rpm and rate are 0. Internal mode ignores the record.
TEST(TimecodeDeck, TheRecordsSpeedAndPlaceRuleThePlayerByMode) {
    struct Case {
        const char* name;
        TimecodeMode mode;
        RecordSignal record;
        float platterRpm;     // the readouts' real speed
        std::int32_t rateHz;  // the player's nominal rate in the record's direction
        double trackSeconds;  // where the player is after the tick
    };
    // The default signal serves as no signal.
    const RecordSignal unlocked;
    const Case cases[] = {
        {"absolute: a needle drop jumps there", TimecodeMode::Absolute, Locked(1.0, 12.0), 45.0f,
         44100, 12.0},
        {"absolute: faster, near enough: no jump", TimecodeMode::Absolute, Locked(1.08, 10.02),
         48.6f, 44100, 10.0},
        {"absolute: backwards", TimecodeMode::Absolute, Locked(-1.0, 5.0), -45.0f, -44100, 5.0},
        {"absolute: no place read: as relative", TimecodeMode::Absolute, Locked(0.9), 40.5f, 44100,
         10.0},
        {"absolute: past the track's end: as relative", TimecodeMode::Absolute, Locked(1.0, 25.0),
         45.0f, 44100, 10.0},
        {"relative: only the speed", TimecodeMode::Relative, Locked(1.0, 12.0), 45.0f, 44100, 10.0},
        {"relative: backwards", TimecodeMode::Relative, Locked(-0.5, 12.0), -22.5f, -44100, 10.0},
        {"absolute: no signal: silent", TimecodeMode::Absolute, unlocked, 0.0f, 0, 10.0},
        {"relative: no signal: silent", TimecodeMode::Relative, unlocked, 0.0f, 0, 10.0},
        {"internal: the motor (off)", TimecodeMode::Internal, Locked(1.0, 12.0), 0.0f, 0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimecodeFixture f(c.mode);
        // Each case runs one tick from a fresh fixture, so it shows that tick's effect alone.
        f.tick(c.record);
        EXPECT_NEAR(f.deck.platter.platterRpm, c.platterRpm, 1e-3);
        EXPECT_EQ(deckPlayer.rateHz(), c.rateHz);
        EXPECT_NEAR(f.trackSeconds(), c.trackSeconds, 0.01);
    }
}

// Losing the signal drops the rate to 0. The next locked reading jumps straight to its place, 12 s
// past the last one.
TEST(TimecodeDeck, ThePlaceFollowsTheRecordAfterTheSignalComesBack) {
    TimecodeFixture f(TimecodeMode::Absolute);
    f.tick(Locked(1.0, 3.0));
    EXPECT_NEAR(f.trackSeconds(), 3.0, 0.01);
    f.tick(RecordSignal{});  // the needle lifted
    EXPECT_EQ(deckPlayer.rateHz(), 0);
    f.tick(Locked(1.0, 15.0));  // and set down further in
    EXPECT_EQ(deckPlayer.rateHz(), 44100);
    EXPECT_NEAR(f.trackSeconds(), 15.0, 0.01);
}

// Start, Nudge, reverse, pitch, the Down key, Cue and a grabbing hand are all set in one input.
// The motor stays off, and the speed and rate follow the record alone at 45 rpm and 44100 Hz. Cue
// jumps to 5 s only in relative mode. In absolute mode the player stays at 10 s.
TEST(TimecodeDeck, TheMotorPitchAndHandAreIgnoredAndCueActsInRelativeModeOnly) {
    struct Case {
        const char* name;
        TimecodeMode mode;
        bool cueJumps;
    };
    for (const Case& c : {Case{"absolute", TimecodeMode::Absolute, false},
                          Case{"relative", TimecodeMode::Relative, true}}) {
        SCOPED_TRACE(c.name);
        TimecodeFixture f(c.mode);
        DeckInput in = f.input(Locked(1.0));
        in.startButton = true;
        in.nudgeButton = true;
        in.reversePlay = true;
        in.pitchControls.pitch = -8192;  // +8 %
        in.downKey = true;
        in.cueButton = true;
        in.mouseDown = true;  // the hand on the record, grabbing it
        in.cursorX = 230;
        // The cursor is 130 pixels above the centre of the 460-pixel platter.
        in.cursorY = 100;
        const DeckTickResult result = DeckTick(f.deck, in);
        EXPECT_FALSE(f.deck.platter.motorOn);
        EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
        EXPECT_EQ(deckPlayer.rateHz(), 44100);
        // An empty pitch in the result means there is no slider position to write back.
        EXPECT_FALSE(result.pitch.has_value());  // the arrow keys move no slider
        EXPECT_NEAR(f.trackSeconds(), c.cueJumps ? 5.0 : 10.0, 0.01);
    }
}

// In both record modes Set Cue stores the position heard, which is 0.5 of the track.
TEST(TimecodeDeck, SetCueMarksThePlaceHeardInEveryMode) {
    for (TimecodeMode mode : {TimecodeMode::Absolute, TimecodeMode::Relative}) {
        TimecodeFixture f(mode);
        DeckInput in = f.input(Locked(1.0));
        in.setCueButton = true;
        DeckTick(f.deck, in);
        EXPECT_NEAR(f.deck.platter.cuePoint, 0.5f, 1e-3f) << TimecodeModeName(mode);
    }
}

// In internal mode the record's reverse speed and its place at 3 s are ignored. Start turns the
// motor on, 45 rpm arrives at the second tick, and the player stays near 10 s.
TEST(TimecodeDeck, InternalModeIsTheDecksOwnMotor) {
    TimecodeFixture f(TimecodeMode::Internal);
    DeckInput in = f.input(Locked(-1.0, 3.0));
    in.startButton = true;
    DeckTick(f.deck, in);  // Start takes effect a tick later
    in = f.input(Locked(-1.0, 3.0));
    DeckTick(f.deck, in);
    EXPECT_TRUE(f.deck.platter.motorOn);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
    EXPECT_NEAR(f.trackSeconds(), 10.0, 0.01);
}

// The dialog accepts a dropped track only while the record is silent. A locked signal in absolute
// or relative mode refuses it. No signal, or internal mode with the motor off, accepts it.
TEST(TimecodeDeck, ADropWaitsUntilTheRecordFallsSilent) {
    struct Case {
        TimecodeMode mode;
        RecordSignal record;
        bool loads;
    };
    const Case cases[] = {
        {TimecodeMode::Absolute, Locked(1.0, 12.0), false},
        {TimecodeMode::Relative, Locked(1.0), false},
        {TimecodeMode::Absolute, RecordSignal{}, true},  // the needle lifted: silent
        {TimecodeMode::Internal, Locked(1.0), true},     // the motor is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TimecodeModeName(c.mode));
        TimecodeFixture f(c.mode);
        f.tick(c.record);
        ui::Message query;
        query.kind = ui::MessageKind::DropQuery;
        EXPECT_EQ(MainDialogProc(f.deck, f.dialog, query), c.loads);
    }
}

// The modes cycle from absolute to relative to internal and back to absolute.
TEST(TimecodeMode, CtrlTStepsThroughTheThreeModes) {
    TimecodeMode mode = TimecodeMode::Absolute;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        seen += std::string(TimecodeModeName(mode)) + " ";
        mode = NextTimecodeMode(mode);
    }
    EXPECT_EQ(seen, "absolute relative internal absolute ");
}

// The hot key is registered and steps the mode only when the deck has a feed. The feed is declared
// after the fixture, so it is destroyed first, and the pointer is cleared before that happens.
TEST(TimecodeMode, CtrlTIsReservedOnlyUnderTimecodeAndStepsTheMode) {
    for (bool timecode : {false, true}) {
        SCOPED_TRACE(timecode ? "with timecode" : "without");
        MainDialogFixture f;
        TimecodeFeed feed{*timecode::FindTimecodeFormat("traktor_a")};
        if (timecode) f.deck.timecode.feed = &feed;
        f.startActive();
        EXPECT_EQ(f.dialog.isHotKeyRegistered(HK_TIMECODE_MODE), timecode);
        HandleDeckHotKey(f.deck, f.dialog, HK_TIMECODE_MODE);
        EXPECT_EQ(f.deck.timecode.mode, timecode ? TimecodeMode::Relative : TimecodeMode::Absolute);
        f.deck.timecode.feed = nullptr;
    }
}

TEST(TimecodeMode, AControllerButtonMapsToTheNextMode) {
    // The single line parses into exactly one binding whose action steps the timecode mode.
    const ControllerMapResult map = ParseControllerMap("timecode_mode note 1 0x0c\n");
    ASSERT_TRUE(map.ok) << map.error;
    ASSERT_EQ(map.map.bindings.size(), 1u);
    EXPECT_EQ(map.map.bindings[0].action, ControllerAction::TimecodeMode);
}

// The caption shows the mode name, then the lock state. A locked signal without a place reads as
// locked, place unread, and an unlocked signal reads as no signal.
TEST(TimecodeMode, TheCaptionSaysTheModeAndTheSignal) {
    struct Case {
        TimecodeMode mode;
        RecordSignal record;
        const char* text;
    };
    const Case cases[] = {
        {TimecodeMode::Absolute, Locked(1.0, 3.0), " [timecode absolute: locked]"},
        {TimecodeMode::Absolute, Locked(1.0), " [timecode absolute: locked, place unread]"},
        {TimecodeMode::Relative, Locked(1.0), " [timecode relative: locked]"},
        {TimecodeMode::Internal, RecordSignal{}, " [timecode internal: no signal]"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimecodeStatusText(c.mode, c.record), c.text);
}

}  // namespace
