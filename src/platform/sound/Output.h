#pragma once
// The contract between the sound system and its outputs, stated once.
//
// An output plays one device's mixer on something. It is opened on the UI thread for a device
// id (null: the system's default output) and from then on calls Mixer::render from its own
// thread (SDL, JACK, null) or from the thread that pulls it (manual), 2 channels, 16 bits, in
// blocks of any size, at 44100 Hz unless the output set the mixer to its device's own rate
// (Mixer::setRate, before its first call; JACK: the server's) and told the recorder
// (SetRecordingRate). Destroying it (UI thread) stops the calls: after the destructor returns
// the mixer is never called again by it. The calls allocate nothing, wait on no lock but the
// mixer's and do no I/O.
//
// The drivers are listed in one ordered table: SDL first (the default), JACK (its one device
// listed while a server is reachable), then manual (only when UseManualOutput() selected it),
// then null (only when asked for: in place of an output whose device went away, so the
// buffers go on moving in silence).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/Sound.h"

namespace sound {

class Mixer;
class CaptureSink;

class Output {
  public:
    virtual ~Output() = default;
    // True once the device has gone away (unplugged, server gone). UI thread; polled.
    virtual bool lost() const { return false; }
};

// What an output does with each block it plays, on its audio thread: the mixer renders it into
// `out` and the set's recorder hears it. Never waits on anything but the mixer's lock.
void PlayBlock(Mixer& mixer, std::int16_t* out, std::size_t frames);

struct OutputDriver {
    const char* name;
    // Lists the devices: first the default (no id), then one callback per device with a
    // name-made id. Nothing when the output has no driver at all. UI thread.
    Result (*list)(EnumerateCallback callback, void* context);
    // Opens the device (null id: the default) on the mixer. UI thread.
    Result (*open)(const Guid* guid, std::shared_ptr<Mixer> mixer, std::unique_ptr<Output>* out);
};

extern const OutputDriver SdlOutputDriver;
extern const OutputDriver JackOutputDriver;
extern const OutputDriver ManualOutputDriver;
extern const OutputDriver NullOutputDriver;

// The ordered table: SDL, JACK, manual, null.
extern const OutputDriver* const OutputDrivers[4];

// How the list names the system's default output, and the JACK server's.
constexpr const char* DefaultDeviceDescription = "Default output";
constexpr const char* JackDeviceDescription = "JACK (default server)";

// A 16-byte device id made from a device name (the same name gives the same id).
Guid DeviceIdFromName(const char* name);

// The timecode's SDL capture (Capture.h), opened beside the device's output on its mixer;
// `name` empty: the default source. Says why on the debug output when it cannot.
Result OpenSdlCapture(const std::string& name, CaptureSink* sink, std::shared_ptr<Mixer> mixer,
                      std::unique_ptr<Output>* out);

// For tests of the device's handling of a lost output: the next CreateDevice opens on this
// driver instead of the selected one (null: back to normal).
void OverrideNextOutput(const OutputDriver* driver);

}  // namespace sound
