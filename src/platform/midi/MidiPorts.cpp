#include "platform/midi/MidiPorts.h"

#include "platform/midi/SourceConnector.h"

#include <RtMidi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace midi {

namespace {

// Errors and warnings of RtMidi (a port that went away, no JACK server) are expected here:
// the rescan tries again. They are kept off the terminal.
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

void Deliver(double, std::vector<unsigned char>* message, void* userData) {
    if (message == nullptr || message->empty() || message->size() > 3) return;
    MidiMessage m;
    m.size = static_cast<std::uint8_t>(message->size());
    std::copy(message->begin(), message->end(), m.bytes);
    (*static_cast<MidiPorts::Receiver*>(userData))(m);
}

// Our own ports (the lights' output, the virtual input) are never opened as inputs.
bool IsOwnPort(const std::string& name) {
    return name.rfind(VirtualPortName, 0) == 0;
}

// Whether a JACK server runs for this user: its socket is there. Asking JACK itself when
// none runs fills stderr with complaints, once a second.
bool JackServerRunning() {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = server != nullptr && server[0] != '\0' ? server : "default";
    const std::string socket = "/dev/shm/jack_" + name + "_" + std::to_string(getuid()) + "_0";
    struct stat info {};
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// One MIDI system (ALSA sequencer or JACK): what is open on it.
struct Room {
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    std::unique_ptr<RtMidiIn> scanner;  // lists the inputs
    std::unique_ptr<RtMidiOut> outScanner;
    std::unique_ptr<RtMidiIn> virtualIn;
    std::string virtualInAddress;  // where sources are connected; empty: not known yet
    std::unique_ptr<SourceConnector> connector;
    std::unique_ptr<RtMidiOut> virtualOut;
    std::set<std::string> inputs;  // the sources connected to the virtual input
    std::map<std::string, std::unique_ptr<RtMidiOut>> outputs;
};

template <typename T>
std::unique_ptr<T> Make(RtMidi::Api api, const std::string& client) {
    try {
        auto port = std::make_unique<T>(api, client);
        port->setErrorCallback(QuietErrors, nullptr);
        return port;
    } catch (const RtMidiError&) {
        return nullptr;  // that system is not there (no sequencer, no JACK server)
    }
}

std::vector<std::string> PortNames(RtMidi& ports) {
    std::vector<std::string> names;
    try {
        const unsigned count = ports.getPortCount();
        for (unsigned i = 0; i < count; ++i) names.push_back(ports.getPortName(i));
    } catch (const RtMidiError&) {
        names.clear();
    }
    return names;
}

}  // namespace

struct MidiPorts::Impl {
    std::string filter;
    Receiver receiver;
    std::function<void(const std::string&)> opened;
    mutable std::mutex mutex;  // guards the rooms against send() and openInputs()
    std::vector<Room> rooms;
    std::thread thread;
    std::condition_variable wake;
    bool stopping = false;

    bool wanted(const std::string& name) const {
        return !IsOwnPort(name) && (filter.empty() || name.find(filter) != std::string::npos);
    }

    void scan(Room& room);
    void scanAll() {
        std::lock_guard<std::mutex> lock(mutex);
        for (Room& room : rooms) scan(room);
    }
};

void MidiPorts::Impl::scan(Room& room) {
    // Without the sequencer's device there is no ALSA MIDI to find (and every attempt would
    // complain on stderr).
    if (room.api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", R_OK | W_OK) != 0) return;
    if (room.api == RtMidi::UNIX_JACK && !JackServerRunning()) {
        // The server went away: its ports with it. Start afresh when one runs again.
        const RtMidi::Api api = room.api;
        room = Room{};
        room.api = api;
        return;
    }
    if (!room.scanner) room.scanner = Make<RtMidiIn>(room.api, "REZO77 scan");
    if (!room.scanner) return;
    if (!room.connector) {
        room.connector =
            room.api == RtMidi::UNIX_JACK ? OpenJackConnector() : OpenAlsaConnector();
    }
    if (!room.virtualIn) {
        // Our port is the one input that the opening adds (another copy of the program may
        // hold a "REZO77" port of its own).
        const std::vector<std::string> before =
            room.connector ? room.connector->inputPorts() : std::vector<std::string>{};
        room.virtualIn = Make<RtMidiIn>(room.api, VirtualPortName);
        if (room.virtualIn) {
            try {
                room.virtualIn->setCallback(Deliver, &receiver);
                room.virtualIn->ignoreTypes(true, true, true);
                room.virtualIn->openVirtualPort(VirtualPortName);
            } catch (const RtMidiError&) {
                room.virtualIn.reset();
            }
        }
        if (room.virtualIn && room.connector) {
            for (const std::string& name : room.connector->inputPorts()) {
                if (std::find(before.begin(), before.end(), name) == before.end()) {
                    room.virtualInAddress = name;
                }
            }
        }
    }
    // Every wanted source is connected to the virtual input, never opened beside it: a
    // source the user connected there too is heard once.
    const std::vector<std::string> names = PortNames(*room.scanner);
    for (auto it = room.inputs.begin(); it != room.inputs.end();) {
        if (std::find(names.begin(), names.end(), *it) == names.end()) {
            it = room.inputs.erase(it);  // unplugged: connect it again if it comes back
        } else {
            ++it;
        }
    }
    if (room.connector && !room.virtualInAddress.empty()) {
        for (const std::string& name : names) {
            if (!wanted(name) || room.inputs.count(name) != 0) continue;
            if (!room.connector->connect(name, room.virtualInAddress)) continue;
            room.inputs.insert(name);
            if (opened) opened(name);
        }
    }

    // The lights: a virtual output, and the outputs of the controller named by the filter.
    if (!room.virtualOut) {
        room.virtualOut = Make<RtMidiOut>(room.api, LightsPortName);
        if (room.virtualOut) {
            try {
                room.virtualOut->openVirtualPort(LightsPortName);
            } catch (const RtMidiError&) {
                room.virtualOut.reset();
            }
        }
    }
    if (filter.empty()) return;  // never light up a synthesizer that happens to be there
    if (!room.outScanner) room.outScanner = Make<RtMidiOut>(room.api, "REZO77 scan");
    if (!room.outScanner) return;
    const std::vector<std::string> outNames = PortNames(*room.outScanner);
    for (auto it = room.outputs.begin(); it != room.outputs.end();) {
        if (std::find(outNames.begin(), outNames.end(), it->first) == outNames.end()) {
            it = room.outputs.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& name : outNames) {
        if (!wanted(name) || room.outputs.count(name) != 0) continue;
        std::unique_ptr<RtMidiOut> out = Make<RtMidiOut>(room.api, "REZO77 out");
        if (!out) continue;
        try {
            const std::vector<std::string> now = PortNames(*out);
            const auto at = std::find(now.begin(), now.end(), name);
            if (at == now.end()) continue;
            out->openPort(static_cast<unsigned>(at - now.begin()), "lights");
            if (!out->isPortOpen()) continue;
        } catch (const RtMidiError&) {
            continue;
        }
        room.outputs.emplace(name, std::move(out));
    }
}

MidiPorts::MidiPorts(std::string portFilter, Receiver onMessage) : impl_(std::make_unique<Impl>()) {
    impl_->filter = std::move(portFilter);
    impl_->receiver = std::move(onMessage);
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api api : apis) {
        if (api != RtMidi::LINUX_ALSA && api != RtMidi::UNIX_JACK) continue;
        impl_->rooms.emplace_back();
        impl_->rooms.back().api = api;
    }
}

MidiPorts::~MidiPorts() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->thread.joinable()) impl_->thread.join();
    // Close every port before the receiver goes: no callback runs after this.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->rooms.clear();
}

void MidiPorts::setOpenedListener(std::function<void(const std::string&)> listener) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->opened = std::move(listener);
}

void MidiPorts::scanOnce() {
    impl_->scanAll();
}

void MidiPorts::start() {
    impl_->scanAll();
    impl_->thread = std::thread([impl = impl_.get()] {
        std::unique_lock<std::mutex> lock(impl->mutex);
        while (!impl->stopping) {
            impl->wake.wait_for(lock, std::chrono::seconds(1));
            if (impl->stopping) break;
            for (Room& room : impl->rooms) impl->scan(room);
        }
    });
}

std::vector<std::string> MidiPorts::openInputs() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> names;
    for (const Room& room : impl_->rooms) {
        names.insert(names.end(), room.inputs.begin(), room.inputs.end());
    }
    return names;
}

bool MidiPorts::virtualPortOpen() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (const Room& room : impl_->rooms) {
        if (room.virtualIn) return true;
    }
    return false;
}

void MidiPorts::send(const std::vector<std::uint8_t>& message) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (Room& room : impl_->rooms) {
        try {
            if (room.virtualOut) room.virtualOut->sendMessage(&message);
            for (auto& [name, out] : room.outputs) out->sendMessage(&message);
        } catch (const RtMidiError&) {
            // A port that went away: the next rescan drops it.
        }
    }
}

}  // namespace midi
