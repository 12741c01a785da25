#pragma once
// The hand on the record: a press on the grooves grabs the record and its circular motion
// around the centre drives the platter (scratching, or on top of the motor with Jog); a
// press with the needle lifted sets the needle down at the groove under the cursor. A DJ
// controller's touched jog wheel is a second hand (deck/JogWheel): its angle stands for the
// cursor's, through the same maths; an untouched wheel pushes the record as the hand does with
// Jog. Step 10 of the deck tick; UI thread only.

#include "deck/DeckInput.h"
#include "deck/DeckTickResult.h"

struct Deck;
struct DeckGeometry;

// The angle of an offset from the centre (x rightwards, y upwards), radians in [0, 2π),
// growing clockwise on screen from straight up; the centre itself is 0.
float HandAngle(float x, float y);

struct HandTurnResult {
    float turn;     // radians, not negative
    int direction;  // +1 clockwise, -1 counter-clockwise, 0 none
};

// The turn from angle old to angle new; only a move between the two upper quadrants counts as
// crossing the top.
HandTurnResult HandTurn(float oldAngle, float newAngle);

// Where a press at radius r (pixels from the centre) puts the lifted needle: 0.0 (start)
// at the outer groove and beyond, 1.0 (end) at the inner groove and within.
float NeedleDropPosition(const DeckGeometry& geometry, float r);

// Runs the hand for this tick (cx, cy: the platter centre in pixels; dt: the tick's
// milliseconds). Returns whether the hand holds the record (or the untouched wheel pushes it);
// if so, it has set the platter's platterRpm (always finite). A press that sets the needle
// down says so in the result.
bool HandControlStep(Deck& deck, const DeckInput& input, float cx, float cy, float dt,
                     bool motorWasOn, DeckTickResult& result);
