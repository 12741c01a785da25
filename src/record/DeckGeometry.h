#pragma once
// The record's radii in pixels, derived from the platter picture's height; all 0 until the
// first record is built.
#include <cstdint>

struct DeckGeometry {
    std::uint32_t deckHeight = 0;
    std::uint32_t platterRadius = 0;
    std::uint32_t grooveOuterRadius = 0;
    std::uint32_t grooveInnerRadius = 0;
    std::uint32_t grooveSpan = 0;
    std::uint32_t labelRadius = 0;
};

// The geometry of a platter picture of height h (truncating integer arithmetic).
DeckGeometry ComputeDeckGeometry(std::uint32_t h);
