#pragma once
// Sound as the acceptance sessions compare it: interleaved 16-bit frames, read from the WAV a
// session rendered or decoded from an MP3 fixture the way the program decodes it, and the
// measures used on them (alignment by cross-correlation, signal-to-noise ratio, silence).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "decode/CodecList.h"
#include "decode/ConvertMp3ToPcm.h"
#include "decode/Mp3FrameInfo.h"
#include "platform/ui/MessageBox.h"

namespace acceptance {

// The device's rate: a rendered session is 44100 Hz stereo.
constexpr int DeviceRate = 44100;

struct Sound {
    int channels = 2;
    int rate = DeviceRate;
    std::vector<std::int16_t> samples;  // interleaved

    std::int64_t frames() const {
        return static_cast<std::int64_t>(samples.size()) / std::max(1, channels);
    }
    // Sample of channel c at frame f; silence outside the sound.
    double at(std::int64_t f, int c) const {
        if (f < 0 || f >= frames()) return 0.0;
        return samples[static_cast<std::size_t>(f * channels + c)];
    }
    // One channel alone, as a mono sound.
    Sound channel(int c) const {
        Sound mono;
        mono.channels = 1;
        mono.rate = rate;
        mono.samples.reserve(static_cast<std::size_t>(frames()));
        for (std::int64_t f = 0; f < frames(); ++f)
            mono.samples.push_back(samples[static_cast<std::size_t>(f * channels + c)]);
        return mono;
    }
    // The same frames in the opposite order (channels keep their order inside a frame).
    Sound reversed() const {
        Sound r = *this;
        const std::int64_t n = frames();
        for (std::int64_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                r.samples[static_cast<std::size_t>(f * channels + c)] =
                    samples[static_cast<std::size_t>((n - 1 - f) * channels + c)];
        return r;
    }
};

inline std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads a 16-bit PCM WAV file; false when it is no such file.
inline bool ReadWav(const std::string& path, Sound& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return false;
    bool haveFormat = false;
    for (std::size_t i = 12; i + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(i),
                             b.begin() + static_cast<long>(i) + 4);
        const std::uint32_t size = Le32(&b[i + 4]);
        const std::size_t body = i + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            out.channels = b[body + 2] | (b[body + 3] << 8);
            out.rate = static_cast<int>(Le32(&b[body + 4]));
            if ((b[body + 14] | (b[body + 15] << 8)) != 16) return false;
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            const std::size_t n = std::min<std::size_t>(size, b.size() - body) / 2;
            out.samples.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                out.samples[k] =
                    static_cast<std::int16_t>(b[body + 2 * k] | (b[body + 2 * k + 1] << 8));
            return true;
        }
        i = body + size + (size & 1);
    }
    return false;
}

inline bool WriteWav(const std::string& path, const Sound& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {
            static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](unsigned v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v),
                                    static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const auto bytes = static_cast<std::uint32_t>(s.samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(static_cast<unsigned>(s.channels));
    u32(static_cast<std::uint32_t>(s.rate));
    u32(static_cast<std::uint32_t>(s.rate * s.channels * 2));
    u16(static_cast<unsigned>(s.channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (std::int16_t v : s.samples) u16(static_cast<std::uint16_t>(v));
    return std::fclose(f) == 0;
}

// The driver whose short name contains `part` (0: none).
inline CodecDriverId CodecNamed(const std::string& part) {
    CodecList list(WaveFormatMpegLayer3);
    list.enumerate();
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        const CodecEntry* entry = list.at(i);
        if (entry != nullptr && entry->shortName &&
            entry->shortName->find(part) != std::string::npos)
            return entry->driverId;
    }
    return 0;
}

// The codec the sessions choose (`select codec ...`), and its entry text.
inline const char* SessionCodec() {
    return "MPEG Layer-3 (mpg123)";
}

// The MP3 decoded as the program decodes it (the codec above, averaged to mono when asked):
// the forward file's content. Empty when the conversion fails.
inline Sound DecodeReference(const std::string& mp3Path, const std::string& scratchPcmPath,
                             bool mixToMono = false) {
    Sound s;
    Mp3FrameInfo info;
    std::string shown;
    ui::MessageBoxHandler previous = ui::SetMessageBoxHandler(
        [&](const std::string&, const std::string& text, unsigned, bool) { shown += text; });
    std::remove(scratchPcmPath.c_str());
    const bool ok = ConvertMp3ToPcm(mp3Path, scratchPcmPath, CodecNamed("mpg123"), info, mixToMono,
                                    nullptr, nullptr);
    ui::SetMessageBoxHandler(std::move(previous));
    if (!ok) return s;
    std::ifstream in(scratchPcmPath, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    std::remove(scratchPcmPath.c_str());
    s.channels = static_cast<int>(info.channels);
    s.rate = static_cast<int>(info.sampleRate);
    s.samples.resize(b.size() / 2);
    for (std::size_t k = 0; k < s.samples.size(); ++k)
        s.samples[k] = static_cast<std::int16_t>(b[2 * k] | (b[2 * k + 1] << 8));
    return s;
}

// Sound `b` as heard on the channels of `a`: a mono `b` feeds every channel of `a`.
inline double Heard(const Sound& b, std::int64_t f, int c) {
    return b.at(f, b.channels == 1 ? 0 : c);
}

// The lag L (in frames, within [minLag, maxLag]) for which a[f + L] matches b[f] best over
// b's frames [from, from + count): largest normalised correlation, over every channel of a.
inline std::int64_t BestLag(const Sound& a, const Sound& b, std::int64_t from, std::int64_t count,
                            std::int64_t minLag, std::int64_t maxLag) {
    double best = -std::numeric_limits<double>::infinity();
    std::int64_t bestLag = minLag;
    for (std::int64_t lag = minLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (std::int64_t f = from; f < from + count; ++f)
            for (int c = 0; c < a.channels; ++c) {
                const double x = a.at(f + lag, c), y = Heard(b, f, c);
                ab += x * y;
                aa += x * x;
                bb += y * y;
            }
        const double score = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -1.0;
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return bestLag;
}

// Signal-to-noise ratio in dB of a[f + lag] against b[f] over b's frames [from, from + count),
// every channel of a. 200 dB stands for no difference at all.
inline double SnrDb(const Sound& a, const Sound& b, std::int64_t lag, std::int64_t from,
                    std::int64_t count) {
    double signal = 0, noise = 0;
    for (std::int64_t f = from; f < from + count; ++f)
        for (int c = 0; c < a.channels; ++c) {
            const double y = Heard(b, f, c), d = a.at(f + lag, c) - y;
            signal += y * y;
            noise += d * d;
        }
    if (noise == 0) return 200.0;
    if (signal == 0) return -200.0;
    return 10.0 * std::log10(signal / noise);
}

// The largest magnitude of channel c (every channel when c < 0) over frames [from, to).
inline int Peak(const Sound& s, std::int64_t from, std::int64_t to, int c = -1) {
    int peak = 0;
    for (std::int64_t f = std::max<std::int64_t>(from, 0); f < std::min(to, s.frames()); ++f)
        for (int k = 0; k < s.channels; ++k)
            if (c < 0 || k == c)
                peak =
                    std::max(peak, std::abs(static_cast<int>(
                                       s.samples[static_cast<std::size_t>(f * s.channels + k)])));
    return peak;
}

// The first frame at or after `from` where any channel is not silent (frames(): none).
inline std::int64_t FirstSound(const Sound& s, std::int64_t from, int threshold = 0) {
    for (std::int64_t f = std::max<std::int64_t>(from, 0); f < s.frames(); ++f)
        for (int c = 0; c < s.channels; ++c)
            if (std::abs(static_cast<int>(
                    s.samples[static_cast<std::size_t>(f * s.channels + c)])) > threshold)
                return f;
    return s.frames();
}

// The output frame that the device plays first after virtual time t seconds: the sound is
// pulled in lockstep with the clock, so everything until t has already been rendered.
inline std::int64_t FrameAt(double t) {
    return static_cast<std::int64_t>(std::llround(t * 1e9)) * DeviceRate / 1000000000;
}

}  // namespace acceptance
