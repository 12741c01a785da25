#pragma once
// A DJ controller's jog wheel, as the deck tick sees it: whether a hand rests on it and how
// far it has turned. A touched wheel is the hand on the record (its angle stands for the
// hand's angle around the centre); an untouched wheel pushes the record along as the hand
// does with Jog on. Written by the controller mapping as messages arrive, read by the hand
// control at the tick; its times are the deck's clock in milliseconds (deck/FrameClock).
// UI thread only.
#include "audio/WheelFeed.h"

struct JogWheel {
    bool touchHeld = false;       // the touch sensor (jog_touch) is pressed
    bool autoTouch = false;       // no touch sensor: counts coming in mean a hand on it
    double lastCountMs = -1e300;  // platform clock, milliseconds, of the latest count
    double angle = 0.0;           // radians turned since start, clockwise positive
    // Tick state of the hand control.
    double angleAtTick = 0.0;  // the angle the previous tick saw
    bool isHand = false;       // the current press on the record is the wheel's, not the mouse's

    // Whether a hand is on the wheel at time nowMs.
    bool touched(double nowMs) const {
        return touchHeld || (autoTouch && nowMs - lastCountMs < AutoTouchReleaseMs);
    }
    // The wheel turned by counts of ticksPerTurn at time nowMs.
    void turn(int counts, int ticksPerTurn, double nowMs);
};

// The wheel's angle as a hand's offset from the platter centre (x rightwards, y upwards), on
// a circle of the given radius in pixels.
void JogWheelOffset(double angle, float radius, float& x, float& y);
