#include "window/PlatterPicture.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/DeckPlayer.h"
#include "deck/Deck.h"
#include "deck/DeckTickResult.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ControlPictures.h"
#include "platform/ui/Dialog.h"
#include "record/DeckFrame.h"
#include "window/ControlIds.h"

void DrawPlatterPicture(ui::Dialog& dialog, const Deck& deck, const DeckTickResult& tick) {
    const std::shared_ptr<gfx::Bitmap>& recordBitmap = deck.recordBitmap;
    if (!recordBitmap) return;
    const float cx = tick.centreX, cy = tick.centreY;
    const int w = tick.width, h = tick.height;
    DeckMarkers markers;
    markers.cuePoint = deck.platter.cuePoint;
    markers.position = deckPlayer.position();
    markers.lengthSeconds = deckPlayer.lengthSeconds();
    markers.geometry = deck.deckGeometry;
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
    // The picture still shows the last frame unless someone else painted into it or the record
    // or its place changed: then only the markers need moving, and only where they were and
    // will be is sent to the display.
    if (gfx::ControlPictureVersion(IDC_PLATTER) == lastVersion && recordBitmap == lastRecord &&
        cx == lastCx && cy == lastCy && w == lastW && h == lastH) {
        const std::vector<gfx::Rect> changed =
            MoveDeckMarkersOnto(picture, *recordBitmap, cx, cy, w, h, lastMarkers, markers);
        gfx::ControlPictureChanged(IDC_PLATTER, changed);
    } else {
        DrawDeckFrameOnto(picture, *recordBitmap, cx, cy, w, h, markers);
        gfx::ControlPictureChanged(IDC_PLATTER);
    }
    lastRecord = recordBitmap;
    lastMarkers = markers;
    lastCx = cx, lastCy = cy, lastW = w, lastH = h;
    lastVersion = gfx::ControlPictureVersion(IDC_PLATTER);
}
