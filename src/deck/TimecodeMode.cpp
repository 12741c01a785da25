/*
 * Steps the timecode mode through its fixed cycle and gives each mode its lower-case name.
 */
#include "deck/TimecodeMode.h"

TimecodeMode NextTimecodeMode(TimecodeMode mode) {
    switch (mode) {
        case TimecodeMode::Absolute:
            return TimecodeMode::Relative;
        case TimecodeMode::Relative:
            return TimecodeMode::Internal;
        case TimecodeMode::Internal:
            break;
    }
    // Internal, and any value outside the enum, falls through to here and wraps back to Absolute.
    return TimecodeMode::Absolute;
}

const char* TimecodeModeName(TimecodeMode mode) {
    switch (mode) {
        case TimecodeMode::Absolute:
            return "absolute";
        case TimecodeMode::Relative:
            return "relative";
        case TimecodeMode::Internal:
            break;
    }
    // Internal, and any value outside the enum, is named here.
    return "internal";
}
