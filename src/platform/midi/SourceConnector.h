#pragma once
// One MIDI system's patch bay: connects a source (a controller's output port) to an input
// port. Every controller reaches the program through its one virtual input "REZO77", connected
// there, and not through an input of its own as well: a source connected to that port twice
// (by the user and by us) is still one connection, so every message is heard once however the
// source was connected. JACK MIDI through libjack, the ALSA sequencer through alsa-lib.
//
// Threads: one thread at a time (MidiPorts' rescan, under its lock).
#include <memory>
#include <string>
#include <vector>

namespace midi {

class SourceConnector {
  public:
    virtual ~SourceConnector() = default;
    // The ports that take messages (inputs of others, and ours), by the address connect()
    // takes.
    virtual std::vector<std::string> inputPorts() = 0;
    // Connects a source, named as RtMidi lists it, to an input from inputPorts(). True when
    // the two are connected now, whether by this call or before it.
    virtual bool connect(const std::string& source, const std::string& input) = 0;
};

// Null when the system is not there (no JACK server running, no sequencer).
std::unique_ptr<SourceConnector> OpenJackConnector();
std::unique_ptr<SourceConnector> OpenAlsaConnector();

}  // namespace midi
