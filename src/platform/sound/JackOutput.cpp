// The JACK output: one client per running copy of the program (the server makes its name
// unique), two output ports, the mixer rendered in the server's process callback at the
// server's rate and period. Listed only while a server is reachable; probing never starts one.
// A server that goes away marks the output lost, and the device carries on in silence.
// Under timecode the same client has two input ports too: each piece of a period is first
// handed to the capture's sink (the decoder) and its steering applied to the mixer, then the
// mixer renders that piece, so the record reaches the sound within the period.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/Capture.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sound/OutputChoice.h"
#include "platform/sound/RecordingFile.h"
#include "platform/sound/SetRecorder.h"
#include "platform/sys/DebugOutput.h"

namespace sound {

namespace {

constexpr const char* ClientName = "rezo77";

// libjack says on stderr why a server it was asked about is not there; a missing server is
// an ordinary answer here, and the driver says what matters itself.
void Quiet(const char*) {}

void SilenceJack() {
    static const bool silenced = [] {
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        return true;
    }();
    (void)silenced;
}

// A client of the default server (JACK_DEFAULT_SERVER names another), never starting one.
jack_client_t* OpenClient() {
    SilenceJack();
    jack_status_t status{};
    return jack_client_open(ClientName, JackNoStartServer, &status);
}

// The frames the process callback renders at a time: the mixer's int16 block, then floats.
// Periods longer than this are rendered in several pieces.
constexpr std::size_t PieceFrames = 4096;

class JackOutput : public Output {
  public:
    JackOutput(jack_client_t* client, std::shared_ptr<Mixer> mixer)
        : client_(client),
          mixer_(std::move(mixer)),
          block_(PieceFrames * DeviceChannels),
          captured_(PieceFrames * 2) {}

    ~JackOutput() override {
        // After the server's shutdown the client is only freed; either way the process
        // callback has returned for good once jack_client_close has.
        if (!gone_.load(std::memory_order_acquire)) jack_deactivate(client_);
        jack_client_close(client_);
    }

    bool start() {
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (left_ == nullptr || right_ == nullptr) return false;
        const std::uint32_t rate = jack_get_sample_rate(client_);
        mixer_->setRate(rate);
        SetRecordingRate(rate);
        const CaptureSource source = ChosenCaptureSource();
        if (ChosenCaptureSink() != nullptr && source.kind != CaptureSource::Kind::Sdl) {
            inLeft_ = jack_port_register(client_, "timecode_left", JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsInput, 0);
            inRight_ = jack_port_register(client_, "timecode_right", JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsInput, 0);
            if (inLeft_ == nullptr || inRight_ == nullptr) return false;
            ChosenCaptureSink()->prepare(rate);
            sink_ = ChosenCaptureSink();  // the decoder is built: the callback may use it
        }
        jack_set_process_callback(client_, &JackOutput::process, this);
        jack_on_info_shutdown(client_, &JackOutput::shutdown, this);
        if (jack_activate(client_) != 0) return false;
        connect();
        if (sink_ != nullptr) connectCapture(ChosenCaptureSource().name);
        return true;
    }

    bool lost() const override { return gone_.load(std::memory_order_acquire); }

  private:
    // The ports chosen on the command line, else the first two physical playback ports (a
    // single one takes both sides). A port that will not connect is said and left alone.
    void connect() {
        const JackConnection choice = ChosenJackConnection();
        if (choice.kind == JackConnection::Kind::None) return;
        std::string targets[2] = {choice.left, choice.right};
        if (choice.kind != JackConnection::Kind::Ports &&
            !firstPhysicalPair(JackPortIsInput, targets)) {
            sys::OutputProblemText("sound: JACK has no playback port to connect to\n");
            return;
        }
        link(jack_port_name(left_), targets[0]);
        link(jack_port_name(right_), targets[1]);
    }

    // The timecode's inputs: "" the first two physical capture ports (one takes both
    // sides), "none", or "LEFT,RIGHT". A port that will not connect is said and left alone.
    void connectCapture(const std::string& choice) {
        if (choice == "none") return;
        std::string sources[2];
        if (!choice.empty()) {
            const std::size_t comma = choice.find(',');
            sources[0] = choice.substr(0, comma);
            sources[1] = choice.substr(comma + 1);
        } else if (!firstPhysicalPair(JackPortIsOutput, sources)) {
            sys::OutputProblemText("sound: JACK has no capture port for the timecode\n");
            return;
        }
        link(sources[0], jack_port_name(inLeft_));
        link(sources[1], jack_port_name(inRight_));
    }

    // The first two physical audio ports with these flags (a single one for both); false when
    // there is none.
    bool firstPhysicalPair(unsigned long flags, std::string (&pair)[2]) {
        const char** ports =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags);
        const bool found = ports != nullptr && ports[0] != nullptr;
        if (found) {
            pair[0] = ports[0];
            pair[1] = ports[1] != nullptr ? ports[1] : ports[0];
        }
        if (ports != nullptr) jack_free(ports);
        return found;
    }

    // Connects one port to another, saying so when it will not.
    void link(const std::string& from, const std::string& to) {
        const int r = jack_connect(client_, from.c_str(), to.c_str());
        if (r != 0 && r != EEXIST) {
            const std::string line = "sound: cannot connect JACK port " + from + " to " + to + "\n";
            sys::OutputProblemText(line.c_str());
        }
    }

    // JACK's process thread: the timecode of each piece of the period (if any) steers the
    // mixer, then the mixer renders that piece on the two ports.
    static int process(jack_nframes_t frames, void* self) {
        auto* output = static_cast<JackOutput*>(self);
        auto* left = static_cast<float*>(jack_port_get_buffer(output->left_, frames));
        auto* right = static_cast<float*>(jack_port_get_buffer(output->right_, frames));
        const float* inLeft = nullptr;
        const float* inRight = nullptr;
        if (output->sink_ != nullptr) {
            inLeft = static_cast<const float*>(jack_port_get_buffer(output->inLeft_, frames));
            inRight = static_cast<const float*>(jack_port_get_buffer(output->inRight_, frames));
        }
        std::int16_t* block = output->block_.data();
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t n = std::min<std::size_t>(frames - done, PieceFrames);
            if (output->sink_ != nullptr) {
                float* c = output->captured_.data();
                for (std::size_t i = 0; i < n; ++i) {
                    c[2 * i] = inLeft[done + i];
                    c[2 * i + 1] = inRight[done + i];
                }
                output->mixer_->steer(output->sink_->captured(c, n));
            }
            PlayBlock(*output->mixer_, block, n);
            for (std::size_t i = 0; i < n; ++i) {
                left[done + i] = static_cast<float>(block[2 * i]) * (1.0f / 32768.0f);
                right[done + i] = static_cast<float>(block[2 * i + 1]) * (1.0f / 32768.0f);
            }
            done += n;
        }
        return 0;
    }

    // A thread of libjack's, once the server is gone or has thrown the client out.
    static void shutdown(jack_status_t, const char*, void* self) {
        static_cast<JackOutput*>(self)->gone_.store(true, std::memory_order_release);
    }

    jack_client_t* client_;
    std::shared_ptr<Mixer> mixer_;
    std::vector<std::int16_t> block_;
    std::vector<float> captured_;  // one piece of the timecode, interleaved
    CaptureSink* sink_ = nullptr;  // set before activation; null without timecode
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    jack_port_t* inLeft_ = nullptr;
    jack_port_t* inRight_ = nullptr;
    std::atomic<bool> gone_{false};
};

Result ListJack(EnumerateCallback callback, void* context) {
    jack_client_t* probe = OpenClient();
    if (probe == nullptr) return DS_OK;  // no server: nothing to list
    jack_client_close(probe);
    const Guid id = DeviceIdFromName(JackDeviceDescription);
    callback(&id, JackDeviceDescription, "jack", context);
    return DS_OK;
}

Result OpenJack(const Guid*, std::shared_ptr<Mixer> mixer, std::unique_ptr<Output>* out) {
    jack_client_t* client = OpenClient();
    if (client == nullptr) {
        sys::OutputProblemText("sound: no JACK server is running\n");
        return DSERR_NODRIVER;
    }
    auto output = std::make_unique<JackOutput>(client, std::move(mixer));
    if (!output->start()) {
        sys::OutputProblemText("sound: JACK will not take the program's ports\n");
        return DSERR_NODRIVER;
    }
    *out = std::move(output);
    return DS_OK;
}

}  // namespace

const OutputDriver JackOutputDriver = {"jack", ListJack, OpenJack};

}  // namespace sound
