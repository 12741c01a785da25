#pragma once
// One frame of the deck: the record with a marker for the cue point and one for the playing
// position, copied onto the platter picture. Used every tick by DrawDeckFrame.
#include <vector>

#include "platform/gfx/Rect.h"
#include "record/DeckGeometry.h"

namespace gfx {
class Bitmap;
}

// Where the markers stand: fractions 0..1 of the track and its length in seconds, on the
// grooves of the record's geometry.
struct DeckMarkers {
    float cuePoint = 0.0f;
    double position = 0.0;
    double lengthSeconds = 0.0;
    DeckGeometry geometry;
};

// Copies `record` into a w × h frame, draws the cue marker and then the playing marker around
// the centre (cx, cy), and copies the frame onto `picture` (the platter's): the top band of rows
// 0 .. trunc(h × 0.8913044) - 1 across the whole width, and below it only the middle columns
// from trunc(w × 0.15217391), trunc(w × 0.6956522) wide. The two lower corners keep what
// was there (the Start and Pick Up buttons lie over them).
void DrawDeckFrameOnto(gfx::Bitmap& picture, const gfx::Bitmap& record, float cx, float cy, int w,
                       int h, const DeckMarkers& markers);

// Brings a picture that shows the frame of `before` (drawn by DrawDeckFrameOnto with the same
// record, centre and size) to the frame of `after`, pixel for pixel, by painting only around
// the markers that moved. Returns the rectangles it painted (none when nothing moved), all
// inside the area that a frame paints.
std::vector<gfx::Rect> MoveDeckMarkersOnto(gfx::Bitmap& picture, const gfx::Bitmap& record,
                                           float cx, float cy, int w, int h,
                                           const DeckMarkers& before, const DeckMarkers& after);
