#include "record/DeckGeometry.h"

// Each radius is halved only after its diameter is formed, so grooveSpan may differ by one
// from grooveOuterRadius - grooveInnerRadius.
DeckGeometry ComputeDeckGeometry(std::uint32_t h) {
    DeckGeometry g;
    g.deckHeight = h;
    g.platterRadius = h / 2;
    g.grooveOuterRadius = (h - h / 30) / 2;
    g.grooveInnerRadius = (h / 10 + h / 3) / 2;
    g.grooveSpan = ((h - h / 30) - (h / 10 + h / 3)) / 2;
    g.labelRadius = (h / 3) / 2;
    return g;
}
