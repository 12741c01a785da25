// Drift of the play position: a stream plays for 10 minutes at a frequency that changes every
// 33 ms (from 100 Hz, under any resampler's usual ratio limit, to 100000 Hz); at every poll its
// position is compared with the frames the mixer consumed. The figure is the largest
// difference, in frames.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/PcmStream.h"
#include "audio/SoundDevice.h"
#include "platform/sound/ManualOutput.h"

int main() {
    constexpr int Rate = 44100;
    constexpr int TickFrames = 1455;
    constexpr int Minutes = 10;
    const std::string path = "/tmp/rezo77_bench_position_" + std::to_string(getpid()) + ".pcm";
    // A sparse file of silence, mono, long enough for 10 minutes at 100000 Hz.
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::fclose(f);
    }
    std::filesystem::resize_file(path, 2ull * 100000 * 60 * Minutes + 4096);

    sound::ManualOutput& out = sound::UseManualOutput();
    if (!OpenSoundDevice({})) return 1;
    PcmStream stream;
    if (!stream.create(path, Rate, 16, 1)) return 1;
    stream.play();
    std::mt19937 random(33);
    const std::uint32_t corners[] = {100, 150, 171, 44100, 100000};
    std::uniform_int_distribution<std::uint32_t> any(100, 100000);
    std::vector<std::int16_t> block(2 * TickFrames);
    long long worst = 0;
    const long ticks = static_cast<long>(Rate) * 60 * Minutes / TickFrames;
    for (long t = 0; t < ticks; ++t) {
        const std::uint32_t hz = t % 10 == 0 ? corners[(t / 10) % 5] : any(random);
        stream.setFrequency(hz);
        out.pull(TickFrames, block.data());
        stream.service();
        const long long diff = static_cast<long long>(stream.bytePosition() / 2) -
                               static_cast<long long>(stream.framesPlayed());
        worst = std::max(worst, diff < 0 ? -diff : diff);
        if (!stream.isPlaying()) break;
    }
    const bool whole = stream.isPlaying();
    stream.destroy();
    CloseSoundDevice();
    std::remove(path.c_str());
    if (!whole) std::fprintf(stderr, "the stream reached its file's end early\n");
    std::printf("figure position_drift_frames %lld frames\n", worst);
    return 0;
}
