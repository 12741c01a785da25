#include "deck/DeckTick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/DeckPlayer.h"
#include "deck/Deck.h"
#include "deck/HandControl.h"
#include "deck/TargetRpm.h"
#include "platform/sys/DebugOutput.h"

namespace {

// A deck key counts only while the deck's window is the active one.
bool DeckKey(const DeckInput& in, bool key) {
    return in.windowActive && key;
}

void StartStep(Platter& p, const DeckInput& in) {
    const bool pressed = in.startButton || DeckKey(in, in.spaceKey);
    if (!pressed) {
        p.startLatch = false;
        return;
    }
    if (!p.startLatch) {
        if (p.motorOn) {
            p.motorOn = false;
        } else if (deckPlayer.isStarted()) {
            p.motorOn = true;
        }
    }
    p.startLatch = true;
}

void SetCueStep(Platter& p, const DeckInput& in) {
    const bool pressed = in.setCueButton || (DeckKey(in, in.sKey) && DeckKey(in, in.controlKey));
    if (!pressed) {
        p.setCueLatch = false;
        p.clearCueLatch = false;
        return;
    }
    // Shift counts here whether the window is active or not.
    if (in.shiftKey) {
        if (!p.clearCueLatch) p.cuePoint = 0.0f;
        p.clearCueLatch = true;
    } else {
        if (!p.setCueLatch) p.cuePoint = static_cast<float>(deckPlayer.position());
        p.setCueLatch = true;
    }
}

void CueStep(Platter& p, const DeckInput& in) {
    const bool pressed = in.cueButton || (DeckKey(in, in.cKey) && DeckKey(in, in.controlKey));
    if (!pressed) {
        p.cueLatch = false;
        return;
    }
    if (!p.cueLatch) deckPlayer.setPosition(p.cuePoint);
    p.cueLatch = true;
}

void NudgeStep(Platter& p, const DeckInput& in, float dt) {
    if (in.nudgeButton || DeckKey(in, in.rightKey)) {
        p.nudgeRpm += dt * 0.001f * NudgeRate;
    } else if (in.twistButton || DeckKey(in, in.leftKey)) {
        p.nudgeRpm += dt * 0.001f * TwistRate;
    } else {
        p.nudgeRpm = 0.0f;
    }
}

// The arrow keys move a pitch slider (Shift: the fine one), faster the longer they are held;
// the slider keeps its position within its range. The rest of the tick reads the new position.
void PitchKeyStep(Platter& p, DeckInput& in, DeckTickResult& result) {
    if (!in.windowActive) {
        p.pitchKeyStep = 0;
        return;
    }
    const bool down = in.downKey;
    if (!down && !in.upKey) {
        p.pitchKeyStep = 0;
        return;
    }
    const bool fine = in.shiftKey;
    p.pitchKeyStep += PitchKeyStepIncrement;
    int& position = fine ? in.pitchControls.finePitch : in.pitchControls.pitch;
    const SliderRange range = fine ? in.finePitchRange : in.pitchRange;
    position = std::clamp(down ? position + p.pitchKeyStep : position - p.pitchKeyStep, range.min,
                          range.max);
    (fine ? result.finePitch : result.pitch) = position;
}

// A jump of the track to the record's place happens only past this gap, seconds: the
// reading and the play cursor may be a period apart (up to 23 ms at 1024 frames, 48 kHz).
constexpr double PlaceGapSeconds = 0.04;

// The record rules the platter: its speed (the motor, the pitch and the hand are ignored),
// its direction, and in absolute mode its place, reached by the player's own declicked jump.
// Returns the speed handed to the player: its nominal speed in the record's direction (the
// record's |speed| steers the sound on the audio thread within the period), or 0 to fall
// silent while the signal is not locked.
float RecordStep(Deck& deck, const DeckInput& in) {
    Platter& p = deck.platter;
    const RecordSignal& record = in.timecode;
    p.nudgeRpm = 0.0f;
    if (!record.locked || record.speed == 0.0 || !std::isfinite(record.speed)) {
        p.platterRpm = 0.0f;
        return 0.0f;
    }
    p.platterRpm = static_cast<float>(record.speed * NominalRpm);
    const float playerRpm =
        record.speed > 0.0 ? deckPlayer.referenceRpm() : -deckPlayer.referenceRpm();
    // Absolute: the record's start is the track's start. Past the track's end, or with no
    // place read, the record steers as in relative mode.
    const double length = deckPlayer.lengthSeconds();
    if (deck.timecode.mode == TimecodeMode::Absolute && record.hasPlace && length > 0.0 &&
        record.placeSeconds >= 0.0 && record.placeSeconds < length) {
        const double at = deckPlayer.position() * length;
        if (std::fabs(record.placeSeconds - at) > PlaceGapSeconds) {
            deckPlayer.setPosition(static_cast<float>(record.placeSeconds / length));
            char line[96];
            std::snprintf(line, sizeof line, "Timecode: the track goes from %.3f s to %.3f s\n", at,
                          record.placeSeconds);
            sys::OutputDebugText(line);
        }
    }
    return playerRpm;
}

// What the jog wheel may do until the next tick: hold the record unless the needle is up, Jog
// makes it a push, or the mouse holds the record; let go, the record runs at the motor's
// speed.
WheelFeed::Follow WheelFollowOf(const Deck& deck, const DeckInput& in, bool wheelHolds) {
    const Platter& p = deck.platter;
    WheelFeed::Follow f;
    const bool mouseHolds = p.pressPhase != 0 && !deck.jogWheel.isHand;
    f.mayHold = deckPlayer.isStarted() && !deck.needleLifted && !in.jog && !mouseHolds;
    f.holds = wheelHolds;
    const std::int32_t rate = deckPlayer.rateHz();
    f.liveDirection = rate > 0 ? 1 : rate < 0 ? -1 : 0;
    const double reference = deckPlayer.referenceRpm();
    f.secondsPerTurn = 60.0 / reference;
    if (p.motorOn) {
        const double motor = TargetRpm(in.pitchControls);
        f.releaseSpeed = ((in.reversePlay ? -motor : motor) + p.nudgeRpm) / reference;
    }
    return f;
}

}  // namespace

DeckTickResult DeckTick(Deck& deck, const DeckInput& input) {
    DeckTickResult result;
    DeckInput in = input;  // the pitch keys move the sliders within the tick
    Platter& p = deck.platter;
    // Every speed decision of this tick uses the motor as it was: a Start press takes
    // effect on the platter one tick later.
    const bool motorWasOn = p.motorOn;

    const float cx = static_cast<float>(in.platterWidth) * 0.5f;
    const float cy = static_cast<float>(in.platterHeight) * 0.5f;

    const float dt =
        static_cast<float>(deck.frameClock.elapsedMs(in.clockCount, in.clockFrequency));
    TapTempoTick(deck.tapTempo, in, dt, result);

    if (deck.timecode.rules()) {
        // Set Cue marks the place heard; Cue and a click on the record (which sets a lifted
        // needle down at its groove) act in relative mode only: in absolute mode the record's
        // place rules. The hand's turning of the record is ignored.
        const bool relative = deck.timecode.mode == TimecodeMode::Relative;
        SetCueStep(p, in);
        if (relative) {
            CueStep(p, in);
            HandControlStep(deck, in, cx, cy, dt, motorWasOn, result);
        }
        const float playerRpm = RecordStep(deck, in);
        deckPlayer.setSpeed(playerRpm);
        deckPlayer.service();
        result.centreX = cx;
        result.centreY = cy;
        result.width = in.platterWidth;
        result.height = in.platterHeight;
        return result;
    }

    StartStep(p, in);
    SetCueStep(p, in);
    CueStep(p, in);
    NudgeStep(p, in, dt);
    PitchKeyStep(p, in, result);

    if (!HandControlStep(deck, in, cx, cy, dt, motorWasOn, result)) {
        if (motorWasOn) {
            p.platterRpm = static_cast<float>(TargetRpm(in.pitchControls));
            if (in.reversePlay) p.platterRpm = -p.platterRpm;
            p.platterRpm += p.nudgeRpm;
        } else {
            p.platterRpm = 0.0f;
        }
    }

    // Only a finite speed ever reaches the player.
    if (!std::isfinite(p.platterRpm)) p.platterRpm = 0.0f;
    // A jog wheel that holds the record rules the player's speed between the ticks; the
    // tick keeps its stream running the way the wheel asks.
    const bool wheelHolds = p.pressPhase != 0 && p.handOnPlatter && deck.jogWheel.isHand;
    float playerRpm = p.platterRpm;
    if (in.wheel.steering && wheelHolds) {
        playerRpm = in.wheel.direction < 0 ? -deckPlayer.referenceRpm() : deckPlayer.referenceRpm();
    }
    deckPlayer.setSpeed(playerRpm);
    deckPlayer.service();
    if (deck.wheelFeed != nullptr) result.wheel = WheelFollowOf(deck, in, wheelHolds);

    result.centreX = cx;
    result.centreY = cy;
    result.width = in.platterWidth;
    result.height = in.platterHeight;
    return result;
}
