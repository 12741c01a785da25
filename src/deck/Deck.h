#pragma once
// The one deck: everything the turntable keeps from tick to tick. The entry (or a test) owns
// it and hands it to the window, the load, the controller and the scripted session. UI thread
// only; the player it drives (audio/DeckPlayer) shares its own state with the audio thread.
#include <memory>

#include "deck/FrameClock.h"
#include "deck/JogWheel.h"
#include "deck/Platter.h"
#include "deck/TapTempo.h"
#include "deck/TimecodeMode.h"
#include "record/DeckGeometry.h"

class WheelFeed;

namespace gfx {
class Bitmap;
}

struct Deck {
    Platter platter;
    JogWheel jogWheel;
    FrameClock frameClock;
    TapTempo tapTempo;
    bool needleLifted = false;  // the needle is off the record: the next press sets it down
    DeckGeometry deckGeometry;  // the record's radii; all 0 before the first record
    std::shared_ptr<gfx::Bitmap> recordBitmap;  // the loaded track's record; none before
    DeckTimecode timecode;                      // off unless the entry gave it a timecode feed
    // A controller's jog wheel heard between the ticks; owned by the entry (null: none).
    WheelFeed* wheelFeed = nullptr;
};
