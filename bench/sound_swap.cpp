// Clicks at the deck's direction swaps and cue jumps: the largest sample-to-sample step of the
// output around 50 swaps and 50 cue jumps of the deck player on a 1 kHz sine, over the largest
// step of the sine itself. The deck plays its files through the manual output.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audio/DeckPlayer.h"
#include "audio/SoundDevice.h"
#include "platform/sound/ManualOutput.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Rate = 44100;
constexpr int TickFrames = 1455;  // 33 ms

// Writes the samples raw, with no header; returns false only when the file can't be opened or
// closing it fails.
bool WriteFile(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main() {
    const std::string dir = "/tmp/rezo77_bench_swap_" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    // Twenty seconds, 882000 frames, so the deck can't reach either end during the run.
    const int frames = Rate * 20;
    std::vector<std::int16_t> forward(2 * frames), reversed(2 * frames);
    for (int n = 0; n < frames; ++n) {
        const auto v = static_cast<std::int16_t>(
            std::lrint(0.7 * 32767 * std::sin(2 * Pi * 1000.0 * n / Rate)));
        forward[2 * n] = forward[2 * n + 1] = v;
        // The reverse file holds the same stereo frames back to front: frame n of forward is frame
        // frames-1-n of reversed.
        reversed[2 * (frames - 1 - n)] = reversed[2 * (frames - 1 - n) + 1] = v;
    }
    // The reference step: about 2 * 0.7 * 32767 * sin(pi * 1000 / 44100), roughly 3270.
    int sineStep = 0;
    for (int n = 1; n < frames; ++n)
        sineStep = std::max(sineStep, std::abs(forward[2 * n] - forward[2 * n - 2]));
    const std::string fwdPath = dir + "/f.pcm", revPath = dir + "/r.pcm";
    if (!WriteFile(fwdPath, forward) || !WriteFile(revPath, reversed)) return 1;

    sound::ManualOutput& out = sound::UseManualOutput();
    if (!OpenSoundDevice({})) return 1;
    DeckPlayer deck;
    // The length is in bytes: 1764000 samples of 2 bytes, 3528000.
    deck.open(fwdPath, revPath, static_cast<std::uint32_t>(forward.size() * 2), Rate, 16, 2);
    deck.setSpeed(0.0f);
    deck.start();
    float speed = 45.0f;
    deck.setSpeed(speed);

    std::mt19937 random(45);
    std::uniform_real_distribution<float> cue(0.1f, 0.9f);
    std::vector<std::int16_t> played;
    std::vector<std::size_t> events;
    // Each of the 100 events comes after 6 ticks (8730 frames, about 0.2 s) of playback; even
    // events reverse direction, odd ones jump to a random place between 10 % and 90 % of the file.
    for (int event = 0; event < 100; ++event) {
        for (int t = 0; t < 6; ++t) {
            const std::vector<std::int16_t> block = out.pull(TickFrames);
            played.insert(played.end(), block.begin(), block.end());
            deck.setSpeed(speed);
            deck.service();
        }
        // The event's frame index is the count of frames pulled before it is applied.
        events.push_back(played.size() / 2);
        if (event % 2 == 0) {
            speed = -speed;  // direction swap
            deck.setSpeed(speed);
        } else {
            deck.setPosition(cue(random));  // cue jump
        }
    }
    // One more tick so the last event's output is in played.
    const std::vector<std::int16_t> block = out.pull(TickFrames);
    played.insert(played.end(), block.begin(), block.end());

    int worst = 0;
    for (std::size_t e : events) {
        // The window runs from 200 frames before to 1000 after each event, starting no lower than
        // frame 1 because each step compares with the previous frame; the first event at frame
        // 8730 is checked over 8530 to 9730.
        const std::size_t from = e > 200 ? e - 200 : 1;
        const std::size_t to = std::min(played.size() / 2, e + 1000);
        for (std::size_t n = from; n < to; ++n)
            for (int c = 0; c < 2; ++c)
                worst = std::max(worst, std::abs(played[2 * n + c] - played[2 * (n - 1) + c]));
    }
    deck.close();
    CloseSoundDevice();
    std::remove(fwdPath.c_str());
    std::remove(revPath.c_str());
    rmdir(dir.c_str());
    // A ratio of 1 means no step around the events was larger than the sine's own.
    std::printf("figure swap_step_ratio %.3f ratio\n", static_cast<double>(worst) / sineStep);
    return 0;
}
