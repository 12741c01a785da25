#pragma once
// What the deck reads at a tick, gathered into one value by whoever plays it (the window, a
// scripted session, a test): buttons with the taps latched since the last tick, keys, the two
// pitch sliders, the check boxes, the hand on the record and the clock. The deck never sees
// the dialog itself. UI thread only.
#include <cstdint>

// The motor's speed controls.
struct PitchControls {
    bool quartzLock = false;
    bool invertPitch = false;
    int pitch = 0;      // slider position, 1/1024 % (down is faster)
    int finePitch = 0;  // slider position, 1/1024 %
};

struct SliderRange {
    int min = 0;
    int max = 0;
};

// The timecode record at the tick, as its feed last read it (nothing while timecode is off).
struct RecordSignal {
    bool locked = false;  // false: a lifted needle, silence or noise; the deck stays silent
    double speed = 0.0;   // the deck's scale: 1.0 = 45 rpm (the record's nominal speed)
    bool hasPlace = false;
    double placeSeconds = 0.0;  // the needle's place, seconds from the record's (track's) start
};

// A controller's jog wheel between the ticks, as its feed last said (nothing without one).
struct WheelSignal {
    bool steering = false;  // the wheel rules the player's speed on the audio thread
    int direction = 1;      // the way the player's live stream must run for it: +1, -1
};

struct DeckInput {
    // The platform's high-resolution counter at the tick, and its ticks per second (0 when
    // the system has none).
    std::int64_t clockCount = 0;
    std::int64_t clockFrequency = 0;

    // The platter picture's client size in pixels.
    int platterWidth = 0;
    int platterHeight = 0;

    // The deck's window is the active one: its keys count.
    bool windowActive = false;

    // Push buttons held, or pushed since the last tick.
    bool startButton = false;
    bool setCueButton = false;
    bool cueButton = false;
    bool nudgeButton = false;
    bool twistButton = false;
    bool beatButton = false;

    // Keys down now or since the last tick, whether or not the window is active (the deck
    // applies that rule itself). Ctrl and Shift are asked of the window system only when a key
    // or button that combines with them is down; otherwise they read as up.
    bool spaceKey = false;
    bool tabKey = false;
    bool sKey = false;
    bool cKey = false;
    bool leftKey = false;
    bool rightKey = false;
    bool upKey = false;
    bool downKey = false;
    bool controlKey = false;
    bool shiftKey = false;

    // The check boxes the tick reads.
    bool reversePlay = false;
    bool jog = false;
    PitchControls pitchControls;
    SliderRange pitchRange;
    SliderRange finePitchRange;

    // The left button holds the record (down now, or a click shorter than a tick), and the
    // cursor in the platter picture's pixels (origin top left; read only while it is down).
    bool mouseDown = false;
    int cursorX = 0;
    int cursorY = 0;

    // The timecode record; read only while the deck's timecode rules it.
    RecordSignal timecode;
    // The jog wheel's feed.
    WheelSignal wheel;
};
