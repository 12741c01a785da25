#pragma once
// The loudness of a track along the record: one level per groove ring, read from the forward
// PCM file (headerless 16-bit signed little-endian samples, channels interleaved).
#include <cstdint>
#include <string>
#include <vector>

#include "record/DeckGeometry.h"

// Bytes of the track that one ring stands for: the size over the groove span, rounded to the
// next multiple of 4 that is larger (a multiple of 4 grows by 4), so never below 4.
std::uint64_t GrooveBlockSize(std::uint64_t fileBytes, std::uint32_t grooveSpan);

struct GrooveLevels {
    std::vector<std::uint8_t> level;  // by radius 0 .. platterRadius; 0..128
    std::uint8_t maxLevel = 0;
};

// Reads the track once, block after block from the start, the outermost ring first (rings
// grooveOuterRadius down to grooveInnerRadius + 1). A ring's level is the mean of |s| >> 8
// over the first sample s of every 4-byte group of its block. A block that runs past the end
// keeps, for the missing bytes, what the previous ring read; before any ring they count as
// silence. A file that cannot be read gives all levels 0.
GrooveLevels ReadGrooveLevels(const std::string& path, const DeckGeometry& geometry);
