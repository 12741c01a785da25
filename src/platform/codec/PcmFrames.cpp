#include "platform/codec/PcmFrames.h"

#include <cmath>

namespace codec {

namespace {
std::int16_t ToSample(float x) {
    // NaN compares false both ways and lands on 0.
    float scaled = x * 32768.0f;
    if (!(scaled > -32768.0f)) return scaled != scaled ? 0 : -32768;
    if (!(scaled < 32767.0f)) return 32767;
    return static_cast<std::int16_t>(std::lrintf(scaled));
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
    auto sample = [&](std::size_t f, unsigned c) -> float {
        return planar ? planes[c][f] : planes[0][f * fromChannels + c];
    };
    for (std::size_t f = 0; f < frames; ++f) {
        if (toChannels == fromChannels) {
            for (unsigned c = 0; c < toChannels; ++c) *out++ = ToSample(sample(f, c));
        } else if (toChannels == 1) {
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
