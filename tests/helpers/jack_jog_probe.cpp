// A JACK client of the benchmarks' own that times a controller message to its sound: it plays
// a MIDI controller on its output port and listens to the program's output ports at once.
//   rezo77-jog-probe MIDI_PORT LEFT_PORT COUNT TONE_HZ [ON_HEX OFF_HEX]
// Connects its MIDI output to MIDI_PORT and LEFT_PORT to its audio input. The program plays
// a steady sine of TONE_HZ; COUNT times, once the sine has run steady for 0.3 to 0.35 s (so
// that the messages land anywhere between the program's ticks), it sends ON (default: a touch
// of the jog wheel, 90 36 7f) at the first frame of a period and finds the first frame
// where the sine stops following its own recurrence (the speed changed), then sends OFF
// (80 36 00) and waits for the sine to be steady again. Prints one line per message,
// "latency_ms X", and exits 1 with the reason when it cannot.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

jack_port_t* midiOut;
jack_port_t* audioIn;
std::uint8_t onMessage[3] = {0x90, 0x36, 0x7f};
std::uint8_t offMessage[3] = {0x80, 0x36, 0x00};

// What the process thread does, moved on by itself; the main thread reads the results.
enum class Phase { Settling, Sent, Released };
struct State {
    Phase phase = Phase::Settling;
    double c = 0;           // 2 cos(w) of the steady sine
    double x1 = 0, x2 = 0;  // the two previous samples
    double p1 = 0, p2 = 0;  // after the message: the steady sine's own continuation
    long steady = 0;        // frames in a row that followed the recurrence
    double peak = 0;        // the loudest of them (silence follows it too)
    long extra = 0;         // frames more to wait this time: messages land at any phase
    std::uint32_t seed = 12345;
    long sentFrame = 0;  // the frame the message went out at
    long frame = 0;      // the next input frame
    int count = 0;
    std::atomic<int> done{0};
    std::vector<double> latencies;  // reserved: the process thread never allocates
    bool sendOff = false;
};
State state;
jack_nframes_t rate;
constexpr double Threshold = 0.01;  // of full scale: a coded sine misses by far less

int Process(jack_nframes_t frames, void*) {
    void* midi = jack_port_get_buffer(midiOut, frames);
    jack_midi_clear_buffer(midi);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(audioIn, frames));
    State& s = state;
    if (s.done.load(std::memory_order_relaxed) >= s.count) return 0;
    if (s.sendOff) {
        jack_midi_event_write(midi, 0, offMessage, 3);
        s.sendOff = false;
    }
    if (s.phase == Phase::Settling && s.steady > static_cast<long>(rate) * 3 / 10 + s.extra &&
        s.peak > 0.1) {
        jack_midi_event_write(midi, 0, onMessage, 3);
        s.phase = Phase::Sent;
        s.sentFrame = s.frame;
        s.p1 = s.x1;
        s.p2 = s.x2;
    }
    for (jack_nframes_t i = 0; i < frames; ++i, ++s.frame) {
        const double x = in[i];
        const bool follows = std::fabs(x - (s.c * s.x1 - s.x2)) < Threshold;
        s.x2 = s.x1;
        s.x1 = x;
        if (s.phase == Phase::Sent) {
            const double p = s.c * s.p1 - s.p2;
            s.p2 = s.p1;
            s.p1 = p;
            if (std::fabs(x - p) > Threshold) {
                s.latencies.push_back((s.frame - s.sentFrame) * 1000.0 / rate);
                s.phase = Phase::Released;
                s.sendOff = true;
                s.steady = 0;
                s.done.fetch_add(1, std::memory_order_release);
                s.seed = s.seed * 1664525u + 1013904223u;  // the next wait: 0 .. 50 ms more
                s.extra = static_cast<long>((s.seed >> 8) % (rate / 20));
            }
            continue;
        }
        s.steady = follows ? s.steady + 1 : 0;
        s.peak = follows ? std::max(s.peak, std::fabs(x)) : 0;
        if (s.phase == Phase::Released && s.steady > static_cast<long>(rate) / 10)
            s.phase = Phase::Settling;
    }
    return 0;
}

int Fail(const char* why) {
    std::fprintf(stderr, "rezo77-jog-probe: %s\n", why);
    return 1;
}

bool ReadHex(const char* text, std::uint8_t* out) {
    unsigned a, b, c;
    if (std::sscanf(text, "%x %x %x", &a, &b, &c) != 3) return false;
    out[0] = static_cast<std::uint8_t>(a);
    out[1] = static_cast<std::uint8_t>(b);
    out[2] = static_cast<std::uint8_t>(c);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7)
        return Fail("usage: MIDI_PORT LEFT_PORT COUNT TONE_HZ [ON_HEX OFF_HEX]");
    state.count = std::atoi(argv[3]);
    const double tone = std::atof(argv[4]);
    if (argc == 7 && (!ReadHex(argv[5], onMessage) || !ReadHex(argv[6], offMessage)))
        return Fail("a message is three hex bytes");
    state.latencies.reserve(static_cast<std::size_t>(state.count));
    jack_status_t status{};
    jack_client_t* client = jack_client_open("rezo77-jog-probe", JackNoStartServer, &status);
    if (client == nullptr) return Fail("no JACK server");
    rate = jack_get_sample_rate(client);
    state.c = 2 * std::cos(2 * 3.14159265358979323846 * tone / rate);
    midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    audioIn = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Process, nullptr);
    if (jack_activate(client) != 0) return Fail("cannot activate");
    bool connected = false;
    for (int i = 0; i < 400 && !connected; ++i) {
        connected = jack_connect(client, jack_port_name(midiOut), argv[1]) == 0 &&
                    jack_connect(client, argv[2], jack_port_name(audioIn)) == 0;
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!connected) return Fail("cannot connect the ports");
    // At most a second per message: a deck that never answers ends the probe.
    int seen = 0;
    for (int waited = 0; seen < state.count; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int now = state.done.load(std::memory_order_acquire);
        if (now != seen) waited = 0;
        seen = now;
        if (waited > 300) {
            jack_client_close(client);
            return Fail("the deck's sound did not answer a message within 3 s");
        }
    }
    jack_client_close(client);
    for (double ms : state.latencies) std::printf("latency_ms %.3f\n", ms);
    return 0;
}
