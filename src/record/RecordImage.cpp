#include "record/RecordImage.h"

#include "base/ResourceIds.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Pictures.h"
#include "record/GrooveLevels.h"

namespace {

constexpr gfx::Colour Grey(unsigned g) {
    return g * 0x010101u;
}

// A circle around (cx, cy): the box (cx - r, cy - r, cx + r, cy + r).
void Disc(gfx::Canvas& canvas, int cx, int cy, std::uint32_t r) {
    const int ri = static_cast<int>(r);
    canvas.ellipse(cx - ri, cy - ri, cx + ri, cy + ri);
}

}  // namespace

std::shared_ptr<gfx::Bitmap> BuildRecordImageOfSize(const std::string& forwardPath, int width,
                                                    int height, DeckGeometry& geometry) {
    const int w = width > 0 ? width : 0;
    const int h = height > 0 ? height : 0;
    geometry = ComputeDeckGeometry(static_cast<std::uint32_t>(h));
    const DeckGeometry& g = geometry;
    const int cxi = static_cast<int>(static_cast<float>(w) * 0.5f);
    const int cyi = static_cast<int>(static_cast<float>(h) * 0.5f);

    const GrooveLevels levels = ReadGrooveLevels(forwardPath, g);

    auto picture = std::make_shared<gfx::Bitmap>(w, h);
    gfx::Canvas canvas(*picture);
    if (auto platter = gfx::LoadPicture(IDB_PLATTER)) canvas.copy(0, 0, w, h, *platter, 0, 0);

    const gfx::Pen previousPen = canvas.selectPen({gfx::Black, 1});
    const gfx::Brush previousBrush = canvas.selectBrush({gfx::Black});
    // The disc, the run-out, the label and the hole get smooth edges; the grooves do not,
    // because smoothing would blend each ring's one-pixel gaps away.
    canvas.setSmoothing(true);
    Disc(canvas, cxi, cyi, g.platterRadius);
    canvas.setSmoothing(false);

    // Grooves, outermost first; each ring is outlined in black, so the next ring's outline
    // covers most of its fill and the grey shows between neighbouring outlines.
    std::uint32_t r = g.grooveOuterRadius;
    for (; r > g.grooveInnerRadius; --r) {
        const unsigned level = r < levels.level.size() ? levels.level[r] : 0;
        const unsigned grey = levels.maxLevel == 0 ? 0 : level * 255u / levels.maxLevel;
        canvas.selectBrush({Grey(grey)});
        Disc(canvas, cxi, cyi, r);
    }

    canvas.setSmoothing(true);
    canvas.selectBrush({gfx::Black});
    Disc(canvas, cxi, cyi, r);  // the run-out
    canvas.selectBrush({gfx::White});
    Disc(canvas, cxi, cyi, g.labelRadius);
    canvas.selectBrush({gfx::Black});
    Disc(canvas, cxi, cyi, 5);  // the spindle hole

    canvas.selectPen(previousPen);
    canvas.selectBrush(previousBrush);
    return picture;
}
