#include "deck/DeckFrame.h"

#include <cmath>
#include <cstdint>

#include "app/ControlIds.h"
#include "app/ProcessGlobals.h"
#include "audio/DeckPlayer.h"
#include "deck/DeckGeometry.h"
#include "deck/FloatToInt.h"
#include "deck/Platter.h"
#include "deck/RecordImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlPictures.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr gfx::Colour CueMarkerColour = 0xFF7F7F;   // light blue
constexpr gfx::Colour PlayMarkerColour = 0x7F7FFF;  // light red

// A circle on the groove of fraction q of the track and a line from the centre that has
// turned with the record: 45 revolutions a minute of track time, clockwise on screen,
// pointing down and to the right at the start of the track.
void DrawMarker(gfx::Canvas& canvas, gfx::Colour colour, float q, double lengthSeconds, float cx,
                float cy, int cxi, int cyi) {
    const DeckGeometry& g = deckGeometry;
    const std::int32_t m = TruncateToInt32((1.0f - q) * static_cast<float>(g.grooveSpan)) +
                           static_cast<std::int32_t>(g.grooveInnerRadius);
    const double t = lengthSeconds * q * 45.0 * (1.0 / 60.0);
    const double a = (t - std::trunc(t)) * TwoPi - QuarterPi;
    const double ex = cx - std::sin(a) * m;
    const double ey = cy + std::cos(a) * m;

    const gfx::Pen previous = canvas.selectPen({colour, 1});
    canvas.moveTo(cxi + m, cyi);
    canvas.angleArc(cxi, cyi, static_cast<unsigned>(m < 0 ? 0 : m), 0.0f, 360.0f);
    canvas.moveTo(cxi, cyi);
    canvas.lineTo(TruncateToInt32(ex), TruncateToInt32(ey));
    canvas.selectPen(previous);
}

}  // namespace

void DrawDeckFrameOnto(gfx::Bitmap& picture, const gfx::Bitmap& record, float cx, float cy, int w,
                       int h, const DeckMarkers& markers) {
    gfx::Bitmap frame(w, h);
    {
        gfx::Canvas canvas(frame);
        canvas.copy(0, 0, w, h, record, 0, 0);
        const int cxi = TruncateToInt32(cx), cyi = TruncateToInt32(cy);
        DrawMarker(canvas, CueMarkerColour, markers.cuePoint, markers.lengthSeconds, cx, cy, cxi,
                   cyi);
        DrawMarker(canvas, PlayMarkerColour, static_cast<float>(markers.position),
                   markers.lengthSeconds, cx, cy, cxi, cyi);
    }
    // The factors are single-precision constants; the products are formed in double, which
    // gives 410, 69 and 320 for 460 pixels (in float, 460 × 0.15217391f rounds up to 70).
    const int yb = TruncateToInt32(static_cast<double>(h) * static_cast<double>(0.8913044f));
    const int xl = TruncateToInt32(static_cast<double>(w) * static_cast<double>(0.15217391f));
    const int wm = TruncateToInt32(static_cast<double>(w) * static_cast<double>(0.6956522f));
    gfx::Canvas onto(picture);
    onto.copy(0, 0, w, yb, frame, 0, 0);
    onto.copy(xl, yb, wm, h, frame, xl, yb);
}

void DrawDeckFrame(ui::Dialog& dialog, float cx, float cy, int w, int h) {
    if (!recordBitmap) return;
    DeckMarkers markers;
    markers.cuePoint = platter.cuePoint;
    markers.position = deckPlayer.position();
    markers.lengthSeconds = deckPlayer.lengthSeconds();
    // A deck standing still would draw the same frame again and again: the picture already
    // shows it, so an idle deck costs next to nothing.
    // Held, so that a new record can never come to the old one's address.
    static std::shared_ptr<gfx::Bitmap> lastRecord;
    static DeckMarkers lastMarkers;
    static float lastCx = 0.0f, lastCy = 0.0f;
    static int lastW = 0, lastH = 0;
    static std::uint64_t lastVersion = 0;
    if (gfx::ControlPictureVersion(IDC_PLATTER) == lastVersion && recordBitmap == lastRecord &&
        markers.cuePoint == lastMarkers.cuePoint && markers.position == lastMarkers.position &&
        markers.lengthSeconds == lastMarkers.lengthSeconds && cx == lastCx && cy == lastCy &&
        w == lastW && h == lastH) {
        return;
    }
    const int bitmapId =
        dialog.hasControl(IDC_PLATTER) ? dialog.control(IDC_PLATTER).row.bitmapId : IDB_PLATTER;
    gfx::Bitmap& picture = gfx::ControlPicture(IDC_PLATTER, bitmapId, w, h);
    DrawDeckFrameOnto(picture, *recordBitmap, cx, cy, w, h, markers);
    gfx::ControlPictureChanged(IDC_PLATTER);
    lastRecord = recordBitmap;
    lastMarkers = markers;
    lastCx = cx, lastCy = cy, lastW = w, lastH = h;
    lastVersion = gfx::ControlPictureVersion(IDC_PLATTER);
}
