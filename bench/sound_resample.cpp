// Resampling quality of the mixer, measured through the real buffer operations on the manual
// output: a 1 kHz and a 10 kHz sine (16-bit, 44100 Hz) played at 0.80, 0.92, 1.04, 1.08 and
// 1.25 times their rate; the signal-to-noise-and-distortion of the output, worst over the
// ratios. The same sines through libsamplerate's sinc converters are printed beside it, with
// the CPU each takes on the mixer's workload, for comparison.
#include <samplerate.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/sound/ManualOutput.h"
#include "platform/sound/Sound.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Rate = 44100;
constexpr double Amplitude = 0.9 * 32767.0;
const double Ratios[] = {0.80, 0.92, 1.04, 1.08, 1.25};

std::vector<std::int16_t> Sine(double hz, int frames) {
    std::vector<std::int16_t> s(frames);
    for (int n = 0; n < frames; ++n)
        s[n] =
            static_cast<std::int16_t>(std::lrint(Amplitude * std::sin(2.0 * Pi * hz * n / Rate)));
    return s;
}

// SINAD of x against the best-fitting sine of normalised frequency w (radians per sample)
// plus a constant: fitted power over residual power, in dB.
double Sinad(const std::vector<double>& x, double w) {
    double m[3][3] = {}, v[3] = {};
    for (size_t n = 0; n < x.size(); ++n) {
        const double b[3] = {std::sin(w * n), std::cos(w * n), 1.0};
        for (int i = 0; i < 3; ++i) {
            v[i] += b[i] * x[n];
            for (int j = 0; j < 3; ++j) m[i][j] += b[i] * b[j];
        }
    }
    // Solve the 3x3 normal equations (Gauss-Jordan).
    for (int i = 0; i < 3; ++i) {
        const double p = m[i][i];
        for (int j = 0; j < 3; ++j) m[i][j] /= p;
        v[i] /= p;
        for (int k = 0; k < 3; ++k) {
            if (k == i) continue;
            const double f = m[k][i];
            for (int j = 0; j < 3; ++j) m[k][j] -= f * m[i][j];
            v[k] -= f * v[i];
        }
    }
    double signal = 0.0, noise = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        const double fit = v[0] * std::sin(w * n) + v[1] * std::cos(w * n);
        signal += fit * fit;
        const double e = x[n] - fit - v[2];
        noise += e * e;
    }
    return 10.0 * std::log10(signal / noise);
}

// Plays the sine at ratio times its rate through a looping buffer; SINAD of the left channel.
double MixerSinad(sound::Device& device, double hz, double ratio) {
    const int frames = Rate * 2;  // whole periods of both sines: the loop has no seam
    const std::vector<std::int16_t> sine = Sine(hz, frames);
    sound::WaveFormat f;
    f.wFormatTag = sound::WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = Rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 2 * Rate;
    sound::BufferDescription d;
    d.dwSize = sound::BufferDescriptionSize;
    d.dwFlags = sound::DSBCAPS_CTRLFREQUENCY | sound::DSBCAPS_CTRLPAN;
    d.dwBufferBytes = frames * 2;
    d.lpwfxFormat = &f;
    sound::SoundBuffer buffer;
    device.CreateSoundBuffer(&d, &buffer);
    void *p1, *p2;
    std::uint32_t n1, n2;
    buffer.Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
    std::copy(sine.begin(), sine.end(), static_cast<std::int16_t*>(p1));
    buffer.Unlock(p1, n1, p2, n2);
    const auto hzPlayed = static_cast<std::uint32_t>(std::lrint(ratio * Rate));
    buffer.SetFrequency(hzPlayed);
    buffer.Play(0, 0, sound::DSBPLAY_LOOPING);
    sound::ManualOutput& out = sound::TheManualOutput();
    out.pull(4096);  // past the fade-in
    const std::vector<std::int16_t> played = out.pull(Rate);
    buffer.Stop();
    out.pull(1024);
    buffer.Release();
    std::vector<double> left(played.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = played[2 * i];
    const double step =
        std::ceil(static_cast<double>(hzPlayed) * 4294967296.0 / Rate) / 4294967296.0;
    return Sinad(left, 2.0 * Pi * hz / Rate * step);
}

double SamplerateSinad(int converter, double hz, double ratio) {
    const int frames = Rate * 3;
    const std::vector<std::int16_t> sine = Sine(hz, frames);
    std::vector<float> in(sine.begin(), sine.end());
    for (float& v : in) v /= 32768.0f;
    int error = 0;
    SRC_STATE* state = src_new(converter, 1, &error);
    std::vector<float> out(static_cast<size_t>(frames / ratio) + 1024);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = 1.0 / ratio;
    src_process(state, &data);
    src_delete(state);
    std::vector<double> x;
    for (long i = 4096; i < 4096 + Rate && i < data.output_frames_gen; ++i)
        x.push_back(std::nearbyint(std::clamp(out[i] * 32768.0f, -32768.0f, 32767.0f)));
    return Sinad(x, 2.0 * Pi * hz / Rate * ratio);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The mixer's CPU workload through libsamplerate: stereo, 512 output frames per call, the
// ratio changing every 33 ms between 0.9 and 1.1. Percent of one core.
double SamplerateCpu(int converter) {
    constexpr int Seconds = 20;
    std::vector<float> ring(2 * 176400);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<float>((i * 7919) % 20000) / 40000.0f;
    int error = 0;
    SRC_STATE* state = src_new(converter, 2, &error);
    std::vector<float> out(2 * 512);
    size_t readAt = 0;
    long done = 0, nextChange = 0;
    int tick = 0;
    double ratio = 1.0, cpu = 0.0;
    while (done < static_cast<long>(Rate) * Seconds) {
        if (done >= nextChange) {
            ratio = 1.0 + 0.1 * std::sin(tick++ * 0.05);
            nextChange += 1455;
        }
        SRC_DATA data{};
        const size_t avail = std::min<size_t>(2048, ring.size() / 2 - readAt);
        data.data_in = &ring[2 * readAt];
        data.input_frames = static_cast<long>(avail);
        data.data_out = out.data();
        data.output_frames = 512;
        data.src_ratio = 1.0 / ratio;
        const double t0 = ThreadCpuSeconds();
        src_process(state, &data);
        cpu += ThreadCpuSeconds() - t0;
        readAt = (readAt + static_cast<size_t>(data.input_frames_used)) % (ring.size() / 2);
        done += data.output_frames_gen;
    }
    src_delete(state);
    return 100.0 * cpu / Seconds;
}

}  // namespace

int main() {
    sound::UseManualOutput();
    sound::Device device;
    if (sound::Failed(sound::CreateDevice(nullptr, &device))) return 1;
    double worst1k = 1e9, worst10k = 1e9;
    for (double ratio : Ratios) {
        const double s1 = MixerSinad(device, 1000.0, ratio);
        const double s10 = MixerSinad(device, 10000.0, ratio);
        std::fprintf(stderr, "ratio %.2f: 1 kHz %.1f dB, 10 kHz %.1f dB\n", ratio, s1, s10);
        worst1k = std::min(worst1k, s1);
        worst10k = std::min(worst10k, s10);
    }
    device.Release();
    std::printf("figure resample_snr_1k_db %.1f dB\n", worst1k);
    std::printf("figure resample_snr_10k_db %.1f dB\n", worst10k);

    struct Named {
        int converter;
        const char* name;
    };
    for (Named c : {Named{SRC_SINC_FASTEST, "fastest"}, Named{SRC_SINC_MEDIUM_QUALITY, "medium"},
                    Named{SRC_SINC_BEST_QUALITY, "best"}}) {
        double w1 = 1e9, w10 = 1e9;
        for (double ratio : Ratios) {
            w1 = std::min(w1, SamplerateSinad(c.converter, 1000.0, ratio));
            w10 = std::min(w10, SamplerateSinad(c.converter, 10000.0, ratio));
        }
        std::printf("figure libsamplerate_sinc_%s_snr_1k_db %.1f dB\n", c.name, w1);
        std::printf("figure libsamplerate_sinc_%s_snr_10k_db %.1f dB\n", c.name, w10);
        std::printf("figure libsamplerate_sinc_%s_cpu_percent %.2f %%\n", c.name,
                    SamplerateCpu(c.converter));
    }
    return 0;
}
