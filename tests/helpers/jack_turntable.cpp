// A JACK client of the tests' own that stands for a turntable and a recorder at once:
//   rezo77-jack-turntable SIGNAL.f32 TO_LEFT TO_RIGHT FROM_LEFT FROM_RIGHT OUT.wav
// plays SIGNAL.f32 (interleaved stereo 32-bit floats at the server's rate) into the ports
// TO_LEFT and TO_RIGHT and records FROM_LEFT and FROM_RIGHT, so that frame i of OUT.wav
// (16-bit stereo) is what those ports gave in the server's frame where frame i of the signal
// played. Two clients (one plays, one records), so that the graph has no loop and no period
// of delay that is the test's own; they meet on the server's frame times.
// Waits up to 20 s for the ports; starts half a second after connecting; prints "rate R"
// and "xruns N". Exits 1 with the reason when it cannot.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound/WavHeader.h"

namespace {

jack_client_t* player;
jack_client_t* ear;
jack_port_t* outs[2];
jack_port_t* ins[2];
std::vector<float> signal;    // interleaved
std::vector<float> recorded;  // interleaved, a second longer than the signal
std::atomic<bool> listening{false};
std::atomic<bool> rolling{false};
std::atomic<bool> done{false};
std::atomic<int> xruns{0};
std::atomic<jack_nframes_t> playedFrom{0};  // the server's frame time of the signal's frame 0
std::atomic<jack_nframes_t> heardFrom{0};   // ... of the recording's frame 0
std::size_t played = 0;                     // player's thread only
std::size_t heard = 0;                      // ear's thread only
bool heardStarted = false;

int Play(jack_nframes_t frames, void*) {
    auto* l = static_cast<float*>(jack_port_get_buffer(outs[0], frames));
    auto* r = static_cast<float*>(jack_port_get_buffer(outs[1], frames));
    const std::size_t total = signal.size() / 2;
    if (rolling.load(std::memory_order_acquire) && played == 0)
        playedFrom.store(jack_last_frame_time(player), std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < frames; ++i) {
        if (rolling.load(std::memory_order_relaxed) && played < total) {
            l[i] = signal[2 * played];
            r[i] = signal[2 * played + 1];
            ++played;
        } else {
            l[i] = r[i] = 0.0f;
        }
    }
    if (played >= total) done.store(true, std::memory_order_release);
    return 0;
}

int Listen(jack_nframes_t frames, void*) {
    if (!listening.load(std::memory_order_acquire)) return 0;
    if (!heardStarted) {
        heardFrom.store(jack_last_frame_time(ear), std::memory_order_relaxed);
        heardStarted = true;
    }
    const auto* fl = static_cast<const float*>(jack_port_get_buffer(ins[0], frames));
    const auto* fr = static_cast<const float*>(jack_port_get_buffer(ins[1], frames));
    for (jack_nframes_t i = 0; i < frames && heard < recorded.size() / 2; ++i, ++heard) {
        recorded[2 * heard] = fl[i];
        recorded[2 * heard + 1] = fr[i];
    }
    return 0;
}

int Xrun(void*) {
    ++xruns;
    return 0;
}

int Fail(const char* why) {
    std::fprintf(stderr, "rezo77-jack-turntable: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return Fail("usage: SIGNAL.f32 TO_LEFT TO_RIGHT FROM_LEFT FROM_RIGHT OUT.wav");
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) return Fail("cannot read the signal");
    float block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, sizeof(float), 4096, in)) > 0)
        signal.insert(signal.end(), block, block + n);
    std::fclose(in);
    signal.resize(signal.size() / 2 * 2);
    jack_status_t status{};
    player = jack_client_open("rezo77-test-turntable", JackNoStartServer, &status);
    ear = jack_client_open("rezo77-test-ear", JackNoStartServer, &status);
    if (player == nullptr || ear == nullptr) return Fail("no JACK server");
    jack_client_t* client = player;
    recorded.assign(signal.size() + 2 * jack_get_sample_rate(client), 0.0f);
    outs[0] = jack_port_register(player, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    outs[1] = jack_port_register(player, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ins[0] = jack_port_register(ear, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ins[1] = jack_port_register(ear, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(player, Play, nullptr);
    jack_set_process_callback(ear, Listen, nullptr);
    jack_set_xrun_callback(player, Xrun, nullptr);
    bool found = false;
    for (int i = 0; i < 400 && !found; ++i) {
        found = true;
        for (int k = 2; k <= 5; ++k) found = found && jack_port_by_name(client, argv[k]) != nullptr;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!found) return Fail("the program's ports never appeared");
    if (jack_activate(player) != 0 || jack_activate(ear) != 0) return Fail("cannot activate");
    if (jack_connect(client, jack_port_name(outs[0]), argv[2]) != 0 ||
        jack_connect(client, jack_port_name(outs[1]), argv[3]) != 0 ||
        jack_connect(client, argv[4], jack_port_name(ins[0])) != 0 ||
        jack_connect(client, argv[5], jack_port_name(ins[1])) != 0)
        return Fail("cannot connect the ports");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xruns = 0;
    listening = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rolling = true;
    const double seconds = static_cast<double>(signal.size() / 2) / jack_get_sample_rate(client);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(seconds * 1000.0 * 3) + 5000);
    while (!done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last period is heard
    const std::uint32_t rate = jack_get_sample_rate(client);
    const int seen = xruns;
    jack_client_close(player);
    jack_client_close(ear);
    if (!done) return Fail("the signal did not play to its end");
    // Frame i of the signal played at server frame playedFrom + i; keep what was heard then.
    const auto skip =
        static_cast<std::int64_t>(static_cast<std::int32_t>(playedFrom.load() - heardFrom.load()));
    if (skip < 0 || static_cast<std::size_t>(skip) * 2 + signal.size() > recorded.size())
        return Fail("the recording does not cover the signal");
    recorded.erase(recorded.begin(), recorded.begin() + skip * 2);
    recorded.resize(signal.size());
    std::FILE* out = std::fopen(argv[6], "wb");
    if (out == nullptr) return Fail("cannot create the file");
    const std::uint32_t bytes = static_cast<std::uint32_t>(recorded.size() * 2);
    unsigned char header[sound::WavHeaderBytes] = {};
    sound::MakeWavHeader(header, 2, rate, bytes);
    std::fwrite(header, 1, sizeof header, out);
    std::vector<std::int16_t> pcm(recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(
            std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, recorded[i] * 32768.0f))));
    std::fwrite(pcm.data(), 2, pcm.size(), out);
    std::fclose(out);
    std::printf("rate %u\nxruns %d\n", rate, seen);
    return 0;
}
