#pragma once
// The MIDI inputs of the machine, through RtMidi: a virtual input port "REZO77" on the ALSA
// sequencer and, when a JACK server runs, on JACK MIDI, that any program or controller can be
// connected to; every source of either (a controller's output port) is taken through that one
// port, connected to it by the system's own patch bay and never opened beside it, so that a
// source the user connected there too is heard once. Sources that appear later (a controller
// plugged in, a JACK server started) are connected by a rescan once a second on a thread of
// this object's own. Outputs whose names hold the port filter (and a virtual output "REZO77
// lights") carry the messages for a controller's lights. Ports whose names begin with
// "REZO77" are this program's own and never opened as inputs.
//
// Messages arrive on RtMidi's threads: onMessage must be safe to call from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace midi {

struct MidiMessage {
    std::uint8_t bytes[3] = {0, 0, 0};
    std::uint8_t size = 0;  // 1 to 3; longer messages (system exclusive) are not passed on
};

// The name of the virtual input port (and of the client that holds it), and of the virtual
// output that carries the lights' messages.
constexpr const char* VirtualPortName = "REZO77";
constexpr const char* LightsPortName = "REZO77 lights";

class MidiPorts {
  public:
    using Receiver = std::function<void(const MidiMessage&)>;

    // portFilter: open only inputs whose name contains it (empty: all); the virtual port is
    // always open.
    MidiPorts(std::string portFilter, Receiver onMessage);
    ~MidiPorts();
    MidiPorts(const MidiPorts&) = delete;
    MidiPorts& operator=(const MidiPorts&) = delete;

    // Called with a source's name whenever one is connected (on the rescanning thread, or in
    // start()). Set it before start().
    void setOpenedListener(std::function<void(const std::string&)> listener);
    // Opens what is there now, then keeps rescanning once a second until destroyed.
    void start();
    // Opens what is there now, once (no thread).
    void scanOnce();
    // The names of the sources connected now, for messages to the user.
    std::vector<std::string> openInputs() const;
    // Whether a virtual input port "REZO77" is open on at least one API.
    bool virtualPortOpen() const;
    // Sends one message to the controller's lights. Any thread.
    void send(const std::vector<std::uint8_t>& message);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace midi
