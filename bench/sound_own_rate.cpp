// What a stream does to its samples at its own rate and around the ring's refills, through
// PcmStream on the manual output:
// - own_rate_changed_frames_percent: 20 s of full-band pink noise (stereo, 44100 Hz) played at
//   44100 Hz, polled every 33 ms as the deck does; the share of output frames (after the
//   fade-in) that are not the file's frames.
// - refill_leak_peak_lsb: 6 s of digital silence, then a loud square wave, played 1.02% fast
//   (pitch slider 1044) and polled every 4 frames, so that each half's refill lands right
//   after the cursor left it; the loudest sample heard before the square wave is due.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audio/PcmStream.h"
#include "audio/SoundDevice.h"
#include "platform/sound/ManualOutput.h"

namespace {

constexpr int Rate = 44100;
constexpr int TickFrames = 1455;  // 33 ms
constexpr int FadeFrames = 128;

bool WriteFile(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

// Pink noise (1/f power down to about 10 Hz, flat weighting up to 22 kHz), stereo, peaks
// near -3 dBFS: a sum of first-order sections over white noise, one generator per channel.
std::vector<std::int16_t> PinkNoise(int frames) {
    std::mt19937 random(192);
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<std::int16_t> s(2 * static_cast<std::size_t>(frames));
    for (int c = 0; c < 2; ++c) {
        double b[7] = {};
        for (int n = 0; n < frames; ++n) {
            const double w = white(random);
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            b[6] = w * 0.115926;
            const double v = std::clamp(pink * 2500.0, -32768.0, 32767.0);
            s[2 * static_cast<std::size_t>(n) + c] = static_cast<std::int16_t>(v);
        }
    }
    return s;
}

double ChangedFramesPercent(sound::ManualOutput& out, const std::string& path) {
    const int frames = 20 * Rate;
    const std::vector<std::int16_t> noise = PinkNoise(frames);
    if (!WriteFile(path, noise)) return -1.0;
    PcmStream stream;
    if (!stream.create(path, Rate, 16, 2)) return -1.0;
    stream.setFrequency(Rate);
    stream.play();
    std::vector<std::int16_t> played;
    while (stream.isPlaying()) {
        const std::vector<std::int16_t> block = out.pull(TickFrames);
        played.insert(played.end(), block.begin(), block.end());
        stream.service();
    }
    stream.destroy();
    long changed = 0, compared = 0;
    for (int n = FadeFrames; n < frames; ++n, ++compared)
        if (played[2 * n] != noise[2 * n] || played[2 * n + 1] != noise[2 * n + 1]) ++changed;
    return 100.0 * static_cast<double>(changed) / static_cast<double>(compared);
}

int RefillLeakPeak(sound::ManualOutput& out, const std::string& path) {
    const int silent = 6 * Rate, frames = 8 * Rate;
    std::vector<std::int16_t> track(2 * static_cast<std::size_t>(frames), 0);
    for (int n = silent; n < frames; ++n)
        track[2 * n] = track[2 * n + 1] = n / 50 % 2 ? 23000 : -23000;
    if (!WriteFile(path, track)) return -1;
    PcmStream stream;
    if (!stream.create(path, Rate, 16, 2)) return -1;
    stream.setFrequency(44549);  // 45 rpm at pitch slider 1044
    stream.play();
    int peak = 0;
    // Up to where the kernel starts to reach into the square wave.
    while (stream.bytePosition() / 4 + 64 < static_cast<std::uint32_t>(silent)) {
        for (std::int16_t v : out.pull(4)) peak = std::max(peak, std::abs(static_cast<int>(v)));
        stream.service();
    }
    stream.destroy();
    out.pull(TickFrames);
    return peak;
}

}  // namespace

int main() {
    const std::string dir = "/tmp/rezo77_bench_own_rate_" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    sound::ManualOutput& out = sound::UseManualOutput();
    if (!OpenSoundDevice({})) return 1;
    const double changed = ChangedFramesPercent(out, dir + "/noise.pcm");
    const int leak = RefillLeakPeak(out, dir + "/square.pcm");
    CloseSoundDevice();
    std::remove((dir + "/noise.pcm").c_str());
    std::remove((dir + "/square.pcm").c_str());
    rmdir(dir.c_str());
    if (changed < 0 || leak < 0) return 1;
    std::printf("figure own_rate_changed_frames_percent %.2f %%\n", changed);
    std::printf("figure refill_leak_peak_lsb %d LSB\n", leak);
    return 0;
}
