#pragma once
// A stereo capture beside the output, for a control signal (a timecode record): JACK input
// ports in the output's own process callback, or an SDL capture device with its own thread.
//
// The sink is chosen on the UI thread before the device opens and must outlive it. At the
// open (UI thread) it is told the capture's rate; from then on the capture's thread calls
// `captured` for each block, before the mixer renders that period where the output is JACK,
// and applies what it returns to the mixer (Mixer::steer) at once. `captured` allocates
// nothing, takes no lock and does no I/O.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

class CaptureSink {
  public:
    virtual ~CaptureSink() = default;
    // UI thread, before the first `captured`: the rate the blocks come at (Hz).
    virtual void prepare(std::uint32_t rate) = 0;
    // The capture's thread: `frames` frames, interleaved left, right, full scale +-1.0.
    // Returns the factor the mixer's voices play at (>= 0), or a negative number: no steering.
    virtual double captured(const float* samples, std::size_t frames) = 0;
};

// Where the capture comes from.
struct CaptureSource {
    enum class Kind {
        Auto,  // the JACK ports where the output is JACK's, else SDL's default source
        Jack,  // the JACK output's input ports (the output must be JACK's)
        Sdl,   // an SDL capture device (any output)
    };
    Kind kind = Kind::Auto;
    // Jack: "" = the first two physical capture ports, "none", or "LEFT,RIGHT" port names.
    // Sdl: the device's name as SDL lists it, or "" for the system's default source.
    std::string name;
};

// Reads --timecode-input's text: "jack", "jack:none", "jack:LEFT,RIGHT", "sdl" (the default
// source) or "sdl:NAME"; false when it is none of those.
bool ReadCaptureSource(const std::string& text, CaptureSource* out);

// The sink (null: no capture, as without --timecode) and its source. UI thread, before the
// device opens.
void ChooseCapture(CaptureSink* sink, const CaptureSource& source);
CaptureSink* ChosenCaptureSink();
CaptureSource ChosenCaptureSource();

// The SDL capture devices' names, as SDL lists them (for a message naming what there is).
std::string SdlCaptureNames();

}  // namespace sound
