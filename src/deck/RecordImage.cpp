// Placeholder: no drawing yet. Replaced by the record drawing.
#include "deck/RecordImage.h"

#include "deck/DeckGeometry.h"

std::shared_ptr<gfx::Bitmap> recordBitmap;
DeckGeometry deckGeometry;

// All radii are in pixels from the deck height h, using integer division: h = 600 gives platter
// 300, outer groove 290, inner groove 130, span 160 and label 100.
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

std::shared_ptr<gfx::Bitmap> BuildRecordImage(const std::string&, ui::Dialog&) { return nullptr; }
void DrawDeckFrame(ui::Dialog&, float, float, int, int) {}
