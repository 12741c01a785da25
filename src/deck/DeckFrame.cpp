#include "deck/DeckFrame.h"

#include <cmath>
#include <cstdint>

#include "audio/DeckPlayer.h"
#include "deck/DeckGeometry.h"
#include "deck/RecordImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlPictures.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr int PlatterControlId = 1011;  // IDC_PLATTER
constexpr int PlatterBitmapId = 107;

// The single-precision pi and its multiples, as the application's TwoPi and QuarterPi.
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = Pi * 2.0f;
constexpr float QuarterPi = Pi / 4.0f;

constexpr gfx::Colour CueMarkerColour = 0xFF7F7F;   // light blue
constexpr gfx::Colour PlayMarkerColour = 0x7F7FFF;  // light red

// A float to a pixel: toward zero through 64 bits, keeping the low 32; not a number or out of
// the 64-bit range gives 0.
std::int32_t Truncate(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))));
}

// A circle on the groove of fraction q of the track and a line from the centre that has
// turned with the record: 45 revolutions a minute of track time, clockwise on screen,
// pointing down and to the right at the start of the track.
void DrawMarker(gfx::Canvas& canvas, gfx::Colour colour, float q, double lengthSeconds, float cx,
                float cy, int cxi, int cyi) {
    const DeckGeometry& g = deckGeometry;
    const std::int32_t m = Truncate((1.0f - q) * static_cast<float>(g.grooveSpan)) +
                           static_cast<std::int32_t>(g.grooveInnerRadius);
    const double t = lengthSeconds * q * 45.0 * (1.0 / 60.0);
    const double a = (t - std::trunc(t)) * TwoPi - QuarterPi;
    const double ex = cx - std::sin(a) * m;
    const double ey = cy + std::cos(a) * m;

    const gfx::Pen previous = canvas.selectPen({colour, 1});
    canvas.moveTo(cxi + m, cyi);
    canvas.angleArc(cxi, cyi, static_cast<unsigned>(m < 0 ? 0 : m), 0.0f, 360.0f);
    canvas.moveTo(cxi, cyi);
    canvas.lineTo(Truncate(ex), Truncate(ey));
    canvas.selectPen(previous);
}

}  // namespace

void DrawDeckFrameOnto(gfx::Bitmap& platter, const gfx::Bitmap& record, float cx, float cy, int w,
                       int h, const DeckMarkers& markers) {
    gfx::Bitmap frame(w, h);
    {
        gfx::Canvas canvas(frame);
        canvas.copy(0, 0, w, h, record, 0, 0);
        const int cxi = Truncate(cx), cyi = Truncate(cy);
        DrawMarker(canvas, CueMarkerColour, markers.cuePoint, markers.lengthSeconds, cx, cy, cxi,
                   cyi);
        DrawMarker(canvas, PlayMarkerColour, static_cast<float>(markers.position),
                   markers.lengthSeconds, cx, cy, cxi, cyi);
    }
    // The factors are single-precision constants; the products are formed in double, which
    // gives 410, 69 and 320 for 460 pixels (in float, 460 × 0.15217391f rounds up to 70).
    const int yb = Truncate(static_cast<double>(h) * static_cast<double>(0.8913044f));
    const int xl = Truncate(static_cast<double>(w) * static_cast<double>(0.15217391f));
    const int wm = Truncate(static_cast<double>(w) * static_cast<double>(0.6956522f));
    gfx::Canvas onto(platter);
    onto.copy(0, 0, w, yb, frame, 0, 0);
    onto.copy(xl, yb, wm, h, frame, xl, yb);
}

void DrawDeckFrame(ui::Dialog& dialog, float cx, float cy, int w, int h) {
    if (!recordBitmap) return;
    const int bitmapId = dialog.hasControl(PlatterControlId)
                             ? dialog.control(PlatterControlId).spec.bitmapId
                             : PlatterBitmapId;
    gfx::Bitmap& platter = gfx::ControlPicture(PlatterControlId, bitmapId, w, h);
    DeckMarkers markers;
    markers.cuePoint = 0.0f;  // the platter's cue point, once the platter state is here
    markers.position = deckPlayer.position();
    markers.lengthSeconds = deckPlayer.lengthSeconds();
    DrawDeckFrameOnto(platter, *recordBitmap, cx, cy, w, h, markers);
    gfx::ControlPictureChanged(PlatterControlId);
}
