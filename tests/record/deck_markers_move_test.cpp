// Moving the markers in place paints the same picture as drawing the whole frame again, and
// tells which few rectangles it painted.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "record/DeckFrame.h"
#include "record/DeckGeometry.h"

namespace {

constexpr int Size = 460;
constexpr gfx::Colour Untouched = 0x00FF00;

// A record with a pattern in every pixel, so that a wrong restore shows.
gfx::Bitmap PatternedRecord() {
    gfx::Bitmap record(Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            record.setPixel(x, y, gfx::Rgb(x % 251, y % 241, (x ^ y) & 0x3F));
    return record;
}

gfx::Bitmap FullFrame(const gfx::Bitmap& record, const DeckMarkers& markers) {
    gfx::Bitmap picture(Size, Size);
    picture.fill(Untouched);
    DrawDeckFrameOnto(picture, record, 230.0f, 230.0f, Size, Size, markers);
    return picture;
}

bool Inside(const std::vector<gfx::Rect>& rects, int x, int y) {
    for (const gfx::Rect& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

DeckMarkers At(float cue, double position, double lengthSeconds) {
    DeckMarkers m;
    m.geometry = ComputeDeckGeometry(Size);
    m.cuePoint = cue;
    m.position = position;
    m.lengthSeconds = lengthSeconds;
    return m;
}

struct Move {
    const char* what;
    DeckMarkers before, after;
    double maxShare;  // of the picture's pixels that may be painted
};

TEST(DeckMarkersMove, PaintsWhatTheWholeFrameWouldOnlyWhereMarkersMoved) {
    const gfx::Bitmap record = PatternedRecord();
    const double tick = 0.033 / 180.0;  // one tick of a 3-minute track
    const Move moves[] = {
        {"one tick of play", At(0.0f, 0.30, 180.0), At(0.0f, 0.30 + tick, 180.0), 0.08},
        {"one tick across the cue line", At(0.30f, 0.30 - tick, 180.0),
         At(0.30f, 0.30 + tick, 180.0), 0.08},
        // 40 1/8 turns into the track: the line points straight down, past row 410.
        {"one tick pointing down into the bottom row", At(0.0f, 40.125 / 135.0, 180.0),
         At(0.0f, 40.125 / 135.0 + tick, 180.0), 0.08},
        // A short track: the groove circle shrinks by a pixel every few ticks. Only the ring
        // between the two circles is painted again, not the square around them.
        {"one tick onto the next groove, short track", At(0.0f, 0.5, 30.0),
         At(0.0f, 0.5 + 1.0 / 123.0, 30.0), 0.35},
        {"the next groove with the cue circle beside it", At(0.5f, 0.3, 30.0),
         At(0.5f, 0.3 + 1.0 / 123.0, 30.0), 0.35},
        {"the next groove at the outermost circle", At(0.9f, 0.0, 30.0),
         At(0.9f, 1.0 / 123.0, 30.0), 0.35},
        {"a jump back to the cue point", At(0.1f, 0.8, 180.0), At(0.1f, 0.1, 180.0), 1.0},
        {"a new cue point", At(0.1f, 0.5, 180.0), At(0.5f, 0.5, 180.0), 1.0},
        {"the end of the track", At(0.0f, 0.999, 180.0), At(0.0f, 1.0, 180.0), 1.0},
        {"no track: both at the start", At(0.0f, 0.0, 0.0), At(0.0f, 0.0, 0.0), 0.0},
        {"standing still", At(0.2f, 0.4, 180.0), At(0.2f, 0.4, 180.0), 0.0},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        const gfx::Bitmap before = FullFrame(record, move.before);
        const gfx::Bitmap expected = FullFrame(record, move.after);
        gfx::Bitmap picture = before;
        const std::vector<gfx::Rect> painted = MoveDeckMarkersOnto(
            picture, record, 230.0f, 230.0f, Size, Size, move.before, move.after);
        for (const gfx::Rect& r : painted) {
            // Never the two lower corners, which the buttons cover.
            EXPECT_FALSE(r.y + r.height > 410 && (r.x < 69 || r.x + r.width > 389))
                << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        int wrong = 0, outside = 0, area = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                wrong += picture.pixel(x, y) != expected.pixel(x, y);
                const bool inside = Inside(painted, x, y);
                area += inside;
                outside += before.pixel(x, y) != expected.pixel(x, y) && !inside;
            }
        }
        EXPECT_LE(area, move.maxShare * Size * Size);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
