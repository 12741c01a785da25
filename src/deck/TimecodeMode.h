#pragma once
// How a timecode record rules the deck: absolute (the needle's place is the track's place),
// relative (only the record's speed and direction), internal (the deck's own motor, as
// without a record). Ctrl+T and a controller's timecode_mode step through them in that
// order. UI thread only.
class TimecodeFeed;

enum class TimecodeMode { Absolute, Relative, Internal };

// The deck's timecode: none without --timecode (the feed is null), else its feed and mode.
struct DeckTimecode {
    TimecodeFeed* feed = nullptr;  // owned by the entry; outlives the deck's ticks
    TimecodeMode mode = TimecodeMode::Absolute;
    bool on() const { return feed != nullptr; }
    // The record rules the platter: timecode on, and not in internal mode.
    bool rules() const { return feed != nullptr && mode != TimecodeMode::Internal; }
};

// absolute -> relative -> internal -> absolute.
TimecodeMode NextTimecodeMode(TimecodeMode mode);
// "absolute", "relative", "internal".
const char* TimecodeModeName(TimecodeMode mode);
