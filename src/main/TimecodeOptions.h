#pragma once
// `--timecode FORMAT` and `--timecode-input SOURCE`: the record's format and where its signal
// comes in. Without --timecode there is no feed and nothing about the program changes.
#include <memory>
#include <string>

class TimecodeFeed;

struct TimecodeTexts {
    std::string format;  // empty: no timecode
    std::string input;   // empty: JACK's ports with the JACK output, else SDL's default source
};

// Makes the feed for the format and chooses it (and its source) for the sound device that
// opens next. False after saying why on stderr (an unknown format, with the five there are;
// an input that is none of the forms; an input without a format): a usage error.
bool TakeTimecode(const TimecodeTexts& texts, std::unique_ptr<TimecodeFeed>* feed);
