// A JACK client of the tests' own: records two output ports of another client to a WAV file.
//   rezo77-jack-record LEFT_PORT RIGHT_PORT FRAMES OUT.wav
// Waits up to 20 s for the ports, connects them to its two inputs, and half a second later
// records FRAMES frames at the server's rate (16-bit stereo), then prints "rate R" and
// "xruns N" (the server's overruns while it recorded). Exits 1 with the reason when it cannot.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound/WavHeader.h"

namespace {

jack_port_t* ports[2];
jack_ringbuffer_t* ring;
std::atomic<int> xruns{0};
std::atomic<bool> gone{false};

int Process(jack_nframes_t frames, void*) {
    const auto* l = static_cast<const float*>(jack_port_get_buffer(ports[0], frames));
    const auto* r = static_cast<const float*>(jack_port_get_buffer(ports[1], frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        float f[2] = {l[i], r[i]};
        if (jack_ringbuffer_write_space(ring) < sizeof f) return 0;  // the reader fell behind
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(f), sizeof f);
    }
    return 0;
}

int Xrun(void*) {
    ++xruns;
    return 0;
}

void Shutdown(void*) {
    gone = true;
}

int Fail(const char* why) {
    std::fprintf(stderr, "rezo77-jack-record: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Fail("usage: LEFT_PORT RIGHT_PORT FRAMES OUT.wav");
    const long total = std::atol(argv[3]);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("rezo77-test-recorder", JackNoStartServer, &status);
    if (client == nullptr) return Fail("no JACK server");
    ring = jack_ringbuffer_create(1 << 22);
    ports[0] = jack_port_register(client, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ports[1] = jack_port_register(client, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, Process, nullptr);
    jack_set_xrun_callback(client, Xrun, nullptr);
    jack_on_shutdown(client, Shutdown, nullptr);
    bool found = false;
    for (int i = 0; i < 400 && !found; ++i) {
        found = jack_port_by_name(client, argv[1]) != nullptr &&
                jack_port_by_name(client, argv[2]) != nullptr;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!found) return Fail("the ports to record never appeared");
    if (jack_activate(client) != 0) return Fail("cannot activate");
    if (jack_connect(client, argv[1], jack_port_name(ports[0])) != 0 ||
        jack_connect(client, argv[2], jack_port_name(ports[1])) != 0)
        return Fail("cannot connect the ports");
    // The graph's change (two new connections) may cost the server a cycle: what it records
    // and counts starts half a second later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    jack_ringbuffer_read_advance(ring, jack_ringbuffer_read_space(ring) / 8 * 8);
    xruns = 0;
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) return Fail("cannot create the file");
    const std::uint32_t rate = jack_get_sample_rate(client);
    unsigned char header[sound::WavHeaderBytes] = {};
    std::fwrite(header, 1, sizeof header, out);
    long done = 0;
    std::vector<std::int16_t> block;
    while (done < total && !gone) {
        float f[2];
        block.clear();
        while (done < total && jack_ringbuffer_read_space(ring) >= sizeof f) {
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(f), sizeof f);
            for (float s : f)
                block.push_back(static_cast<std::int16_t>(
                    std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, s * 32768.0f)))));
            ++done;
        }
        std::fwrite(block.data(), 2, block.size(), out);
        if (block.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int seen = xruns;
    jack_client_close(client);
    const std::uint32_t bytes = static_cast<std::uint32_t>(done * 4);
    sound::MakeWavHeader(header, 2, rate, bytes);
    std::fseek(out, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, out);
    std::fclose(out);
    if (done < total) return Fail("the server went away while recording");
    std::printf("rate %u\nxruns %d\n", rate, seen);
    return 0;
}
