/*
 * Parses the --timecode-input text into a CaptureSource and keeps the chosen sink and source in
 * two file-level globals. The device code reads them when an output opens, so ChooseCapture has to
 * run before that; the getters return only what was last stored (a null sink and an Auto source
 * until then).
 */
#include "platform/sound/Capture.h"

namespace sound {

namespace {

CaptureSink* gSink = nullptr;
CaptureSource gSource;

}  // namespace

bool ReadCaptureSource(const std::string& text, CaptureSource* out) {
    CaptureSource s;
    if (text == "jack") {
        s.kind = CaptureSource::Kind::Jack;
    } else if (text.rfind("jack:", 0) == 0) {
        s.kind = CaptureSource::Kind::Jack;
        s.name = text.substr(5);
        if (s.name != "none") {
            const std::size_t comma = s.name.find(',');
            // Beyond "none", exactly one comma with text on both sides: "jack:a,b" passes;
            // "jack:", "jack:,b", "jack:a," and "jack:a,b,c" fail and leave *out untouched.
            if (comma == std::string::npos || comma == 0 || comma + 1 == s.name.size() ||
                s.name.find(',', comma + 1) != std::string::npos)
                return false;
        }
    } else if (text == "sdl") {
        s.kind = CaptureSource::Kind::Sdl;
    } else if (text.rfind("sdl:", 0) == 0 && text.size() > 4) {
        s.kind = CaptureSource::Kind::Sdl;
        s.name = text.substr(4);
    } else {
        return false;
    }
    *out = s;
    return true;
}

void ChooseCapture(CaptureSink* sink, const CaptureSource& source) {
    gSink = sink;
    gSource = source;
}

CaptureSink* ChosenCaptureSink() {
    return gSink;
}

CaptureSource ChosenCaptureSource() {
    return gSource;
}

}  // namespace sound
