/*
 * Turns the --timecode and --timecode-input texts into a timecode feed. It checks the format name
 * against the known formats and parses the input source if one is given. It then makes the feed
 * and hands it, with its source, to the capture side.
 */
#include "main/TimecodeOptions.h"

#include <cstdio>

#include "audio/TimecodeFeed.h"
#include "platform/sound/Capture.h"
#include "timecode/TimecodeFormat.h"

namespace {

bool Usage(const std::string& why) {
    std::fprintf(stderr, "rezo77: %s\nTry 'rezo77 --help'.\n", why.c_str());
    return false;
}

}  // namespace

bool TakeTimecode(const TimecodeTexts& texts, std::unique_ptr<TimecodeFeed>* feed) {
    // With no format nothing is made and *feed is left as it was. An input given alone is a usage
    // error.
    if (texts.format.empty()) {
        if (!texts.input.empty()) return Usage("--timecode-input goes with --timecode");
        return true;
    }
    const timecode::TimecodeFormat* format = timecode::FindTimecodeFormat(texts.format);
    if (format == nullptr) {
        std::fprintf(stderr, "rezo77: --timecode '%s' is no timecode format; they are:\n",
                     texts.format.c_str());
        for (const timecode::TimecodeFormat& f : timecode::TimecodeFormats())
            std::fprintf(stderr, "  %s\n", std::string(f.name).c_str());
        std::fprintf(stderr, "Try 'rezo77 --help'.\n");
        return false;
    }
    sound::CaptureSource source;
    // An empty input keeps the default-constructed source.
    if (!texts.input.empty() && !sound::ReadCaptureSource(texts.input, &source)) {
        return Usage(
            "--timecode-input takes jack, jack:none, jack:LEFT,RIGHT, sdl or sdl:NAME, "
            "not '" +
            texts.input + "'");
    }
    *feed = std::make_unique<TimecodeFeed>(*format);
    // The caller's unique_ptr owns the feed, and capture gets only the raw pointer, so the feed
    // must outlive its use there.
    sound::ChooseCapture(feed->get(), source);
    return true;
}
