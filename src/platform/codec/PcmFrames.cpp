#include "platform/codec/PcmFrames.h"

namespace codec {

namespace {
// round(x × 32768) to the nearest, ties to even (as lrintf), clipped to 16 bits; a NaN gives
// -32768. Written without branches or calls so that the loops below vectorise: adding and
// taking away 1.5 × 2^23 rounds a float of magnitude below 2^22 to a whole number.
inline std::int16_t ToSample(float x) {
    float v = x * 32768.0f;
    v = v > -32768.0f ? v : -32768.0f;
    v = v < 32767.0f ? v : 32767.0f;
    constexpr float Round = 12582912.0f;
    return static_cast<std::int16_t>(static_cast<int>((v + Round) - Round));
}
}  // namespace

void AppendPcmFrames(const std::int16_t* samples, std::size_t frames, unsigned fromChannels,
                     unsigned toChannels, std::vector<std::int16_t>& pcm) {
    if (frames == 0 || fromChannels == 0) return;
    if (fromChannels == toChannels) {
        pcm.insert(pcm.end(), samples, samples + frames * fromChannels);
        return;
    }
    pcm.reserve(pcm.size() + frames * toChannels);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int16_t* frame = samples + f * fromChannels;
        if (toChannels == 1) {
            int sum = 0;
            for (unsigned c = 0; c < fromChannels; ++c) sum += frame[c];
            pcm.push_back(static_cast<std::int16_t>(sum / static_cast<int>(fromChannels)));
        } else {
            for (unsigned c = 0; c < toChannels; ++c)
                pcm.push_back(frame[c < fromChannels ? c : 0]);
        }
    }
}

void AppendFloatFrames(const float* const* planes, bool planar, std::size_t frames,
                       unsigned fromChannels, unsigned toChannels, std::vector<std::int16_t>& pcm) {
    if (frames == 0 || fromChannels == 0) return;
    const std::size_t start = pcm.size();
    pcm.resize(start + frames * toChannels);
    std::int16_t* out = pcm.data() + start;
    if (toChannels == fromChannels) {
        // The common case, one tight loop per layout.
        if (!planar || fromChannels == 1) {
            const float* in = planes[0];
            for (std::size_t i = 0; i < frames * fromChannels; ++i) out[i] = ToSample(in[i]);
        } else if (fromChannels == 2) {
            const float* left = planes[0];
            const float* right = planes[1];
            for (std::size_t f = 0; f < frames; ++f) {
                out[2 * f] = ToSample(left[f]);
                out[2 * f + 1] = ToSample(right[f]);
            }
        } else {
            for (unsigned c = 0; c < fromChannels; ++c) {
                const float* in = planes[c];
                for (std::size_t f = 0; f < frames; ++f) out[f * toChannels + c] = ToSample(in[f]);
            }
        }
        return;
    }
    auto sample = [&](std::size_t f, unsigned c) -> float {
        return planar ? planes[c][f] : planes[0][f * fromChannels + c];
    };
    for (std::size_t f = 0; f < frames; ++f) {
        if (toChannels == 1) {
            int sum = 0;
            for (unsigned c = 0; c < fromChannels; ++c) sum += ToSample(sample(f, c));
            *out++ = static_cast<std::int16_t>(sum / static_cast<int>(fromChannels));
        } else {
            for (unsigned c = 0; c < toChannels; ++c)
                *out++ = ToSample(sample(f, c < fromChannels ? c : 0));
        }
    }
}

}  // namespace codec
