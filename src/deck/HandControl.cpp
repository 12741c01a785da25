#include "deck/HandControl.h"

#include <cmath>

#include "audio/DeckPlayer.h"
#include "base/ProcessGlobals.h"
#include "deck/Deck.h"
#include "deck/Needle.h"
#include "deck/TargetRpm.h"

namespace {

constexpr float ThreeHalfPi = Pi + HalfPi;

struct Offset {
    float x, y;
};

// The cursor as an offset from the platter centre, y turned to point up.
Offset ReadHand(const Deck& deck, const DeckInput& input, float cx, float cy) {
    // Signed arithmetic: with the mouse captured the cursor may lie below the picture.
    const float x = static_cast<float>(input.cursorX) - cx;
    const float y =
        static_cast<float>(static_cast<long long>(deck.deckGeometry.deckHeight) - input.cursorY) -
        cy;
    return Offset{x, y};
}

// The jog wheel's hand rests on the grooves, halfway across them; only its angle matters.
constexpr float WheelHandRadius = 160.0f;

// The hand of this tick: the cursor, or the wheel's angle when the wheel holds the record.
Offset ReadHand(const Deck& deck, const DeckInput& input, float cx, float cy, bool wheel) {
    if (!wheel) return ReadHand(deck, input, cx, cy);
    Offset o{};
    JogWheelOffset(deck.jogWheel.angle, WheelHandRadius, o.x, o.y);
    return o;
}

void PutNeedleDown(Deck& deck, float position, DeckTickResult& result) {
    deckPlayer.setPosition(position);
    if (Replace(deck)) result.needleSetDown = true;
}

// Radians per millisecond times this gives revolutions per minute; a tick in which no time
// was measured turns nothing.
float TurnRate(float turn, float dt, int direction) {
    if (!(dt > 0.0f) || turn == 0.0f) return 0.0f;
    const float rate = turn * 1000.0f / dt / TwoPi * static_cast<float>(direction);
    return std::isfinite(rate) ? rate : 0.0f;
}

// The hand's speed with Jog on: the motor's speed plus the hand's revolutions per second,
// added as if they were rpm; 0.0 with the motor off.
float JogRpm(const Deck& deck, const DeckInput& input, const HandTurnResult& t, float dt,
             bool motorWasOn) {
    if (!motorWasOn) return 0.0f;
    const long double s = input.reversePlay ? -1.0L : 1.0L;
    return static_cast<float>(s * TargetRpm(input.pitchControls) + deck.platter.nudgeRpm +
                              TurnRate(t.turn, dt, t.direction));
}

// The turn of the wheel since the previous tick, measured as the hand's turn is.
HandTurnResult WheelTurnSinceTick(const JogWheel& wheel) {
    Offset before{}, now{};
    JogWheelOffset(wheel.angleAtTick, WheelHandRadius, before.x, before.y);
    JogWheelOffset(wheel.angle, WheelHandRadius, now.x, now.y);
    return HandTurn(HandAngle(before.x, before.y), HandAngle(now.x, now.y));
}

}  // namespace

float HandAngle(float x, float y) {
    if (x > 0) {
        if (y > 0) return std::atan(x / y);
        if (y == 0) return HalfPi;
        return HalfPi + std::atan(-y / x);
    }
    if (x < 0) {
        if (y < 0) return Pi + std::atan(x / y);
        if (y == 0) return ThreeHalfPi;
        return ThreeHalfPi + std::atan(-y / x);
    }
    if (y < 0) return Pi;
    return 0.0f;  // straight up, or the centre
}

HandTurnResult HandTurn(float oldAngle, float newAngle) {
    if (oldAngle < HalfPi && newAngle > ThreeHalfPi) {
        return {(TwoPi - newAngle) + oldAngle, -1};
    }
    if (oldAngle > ThreeHalfPi && newAngle < HalfPi) {
        return {(TwoPi - oldAngle) + newAngle, +1};
    }
    if (oldAngle > newAngle) return {oldAngle - newAngle, -1};
    if (oldAngle < newAngle) return {newAngle - oldAngle, +1};
    return {0.0f, 0};
}

float NeedleDropPosition(const DeckGeometry& geometry, float r) {
    if (r > static_cast<float>(geometry.grooveOuterRadius)) return 0.0f;
    const float fromInner = r - static_cast<float>(geometry.grooveInnerRadius);
    // A geometry without grooves (no record yet) has no span to divide by.
    if (!(fromInner > 0) || geometry.grooveSpan == 0) return 1.0f;
    return 1.0f - fromInner / static_cast<float>(geometry.grooveSpan);
}

bool HandControlStep(Deck& deck, const DeckInput& input, float cx, float cy, float dt,
                     bool motorWasOn, DeckTickResult& result) {
    Platter& p = deck.platter;
    JogWheel& wheel = deck.jogWheel;
    // Two hands may reach for the record: the mouse and a controller's jog wheel. The one that
    // starts a press keeps it until it lets go; meanwhile the other is ignored.
    const bool wheelDown = wheel.touched(ClockMs(input.clockCount, input.clockFrequency));
    // A click shorter than a tick is down for the one tick after it.
    const bool mouseDown = input.mouseDown;
    bool down = false;
    if (p.pressPhase == 0) {
        wheel.isHand = !mouseDown && wheelDown;
        down = mouseDown || wheelDown;
    } else {
        down = wheel.isHand ? wheelDown : mouseDown;
    }
    if (down) {
        if (p.pressPhase < 2) ++p.pressPhase;
    } else {
        p.pressPhase = 0;
    }

    bool holds = false;
    if (p.pressPhase == 0) {
        p.handOnPlatter = false;
    } else if (p.pressPhase == 1) {
        const Offset hand = ReadHand(deck, input, cx, cy, wheel.isHand);
        p.lastHandX = hand.x;
        p.lastHandY = hand.y;
        const float r = std::sqrt(hand.x * hand.x + hand.y * hand.y);
        if (wheel.isHand) {
            // The wheel points at no groove: with the needle lifted it neither sets it down
            // nor holds the record.
            p.handOnPlatter = !deck.needleLifted;
        } else if (deck.needleLifted) {
            PutNeedleDown(deck, NeedleDropPosition(deck.deckGeometry, r), result);
        } else if (r <= static_cast<float>(deck.deckGeometry.grooveOuterRadius)) {
            p.handOnPlatter = true;
        }
        holds = p.handOnPlatter;
    } else {
        holds = p.handOnPlatter;
    }

    // An untouched wheel pushes the record along, as the hand does with Jog on; not while a
    // hand holds the record.
    const HandTurnResult push = WheelTurnSinceTick(wheel);
    wheel.angleAtTick = wheel.angle;
    if (!holds) {
        if (wheelDown || push.direction == 0) return false;
        p.platterRpm = JogRpm(deck, input, push, dt, motorWasOn);
        return true;
    }

    // The hand step. On the first tick of a grab it reads the hand of this tick again, as
    // stored above: the grab itself turns nothing.
    const Offset hand = ReadHand(deck, input, cx, cy, wheel.isHand);
    const float oldAngle = HandAngle(p.lastHandX, p.lastHandY);
    const float newAngle = HandAngle(hand.x, hand.y);
    const HandTurnResult t = HandTurn(oldAngle, newAngle);
    if (input.jog) {
        p.platterRpm = JogRpm(deck, input, t, dt, motorWasOn);
    } else {
        p.platterRpm = TurnRate(t.turn, dt, t.direction) * 60.0f;
    }
    p.lastHandX = hand.x;
    p.lastHandY = hand.y;
    return true;
}
