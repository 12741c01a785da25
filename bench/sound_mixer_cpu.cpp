// Mixer time per second of output, as percent of one core: one stereo buffer (the deck's ring
// of 705600 bytes) playing at a ratio that changes every 33 ms between 0.9 and 1.1, pulled
// from the manual output in blocks of 512 frames as an audio device would.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/sound/ManualOutput.h"
#include "platform/sound/Sound.h"

namespace {

// Reads this thread's CPU clock, so only work done on the calling thread is counted, not wall time
// spent waiting.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

int main() {
    constexpr int Rate = 44100;
    constexpr int Seconds = 60;
    // 705600 bytes at 4 bytes a frame is 176400 frames, which is 4 seconds at 44100 Hz.
    constexpr std::uint32_t RingBytes = 705600;
    sound::ManualOutput& out = sound::UseManualOutput();
    sound::Device device;
    if (sound::Failed(sound::CreateDevice(nullptr, &device))) return 1;
    sound::WaveFormat f;
    f.wFormatTag = sound::WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = Rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 4 * Rate;
    sound::BufferDescription d;
    d.dwSize = sound::BufferDescriptionSize;
    d.dwFlags = sound::DSBCAPS_CTRLFREQUENCY | sound::DSBCAPS_CTRLPAN;
    d.dwBufferBytes = RingBytes;
    d.lpwfxFormat = &f;
    sound::SoundBuffer buffer;
    device.CreateSoundBuffer(&d, &buffer);
    std::mt19937 random(77);
    std::uniform_int_distribution<int> noise(-12000, 12000);
    void *p1, *p2;
    std::uint32_t n1, n2;
    // Locks the whole ring from offset 0 and fills RingBytes/2 = 352800 samples of seeded noise
    // through the first region.
    buffer.Lock(0, RingBytes, &p1, &n1, &p2, &n2, 0);
    auto* s = static_cast<std::int16_t*>(p1);
    for (std::uint32_t i = 0; i < RingBytes / 2; ++i)
        s[i] = static_cast<std::int16_t>(noise(random));
    buffer.Unlock(p1, n1, p2, n2);
    buffer.Play(0, 0, sound::DSBPLAY_LOOPING);

    std::vector<std::int16_t> block(512 * 2);
    const long total = static_cast<long>(Rate) * Seconds;
    long done = 0, nextChange = 0;
    int tick = 0;
    double cpu = 0.0;
    while (done < total) {
        if (done >= nextChange) {
            // The sine spans 0.9 to 1.1 over ticks, plus 0 to 0.012 in steps of 0.002; for
            // example, tick 0 with a remainder of 3 gives 1.006, so 44365 Hz.
            const double ratio = 1.0 + 0.1 * std::sin(tick * 0.05) + 0.002 * (random() % 7);
            buffer.SetFrequency(static_cast<std::uint32_t>(std::lrint(ratio * Rate)));
            // 1455 frames is 33 ms, but the check runs only at 512-frame boundaries, so changes
            // land at 0, 1536, 3072 and so on.
            nextChange += 1455;
            ++tick;
        }
        // Only the pull is timed, so ring filling and rate changes stay out of the figure.
        const double t0 = ThreadCpuSeconds();
        out.pull(512, block.data());
        cpu += ThreadCpuSeconds() - t0;
        done += 512;
    }
    buffer.Release();
    device.Release();
    // For example, 0.3 s of CPU over 60 s of output prints 0.500 %.
    std::printf("figure mixer_cpu_percent %.3f %%\n", 100.0 * cpu / Seconds);
    return 0;
}
