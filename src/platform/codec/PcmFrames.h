#pragma once
// Appending decoded frames to a stream's PCM in the stream's channel count: a mono frame is
// duplicated into stereo, a stereo frame averaged into mono (a stream whose channel count
// changes midway keeps its shape). Any thread; no state.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec {

// Appends `frames` interleaved 16-bit frames of `fromChannels` channels as `toChannels`.
void AppendPcmFrames(const std::int16_t* samples, std::size_t frames, unsigned fromChannels,
                     unsigned toChannels, std::vector<std::int16_t>& pcm);

// The same from planar or interleaved 32-bit float samples in -1..1 (libavcodec's decoders):
// each sample becomes round(x × 32768), clipped to 16 bits. planes[c] holds channel c when
// planar; planes[0] holds all channels interleaved otherwise.
void AppendFloatFrames(const float* const* planes, bool planar, std::size_t frames,
                       unsigned fromChannels, unsigned toChannels, std::vector<std::int16_t>& pcm);

}  // namespace codec
