#include "record/DeckFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/FloatToInt.h"
#include "base/ProcessGlobals.h"
#include "platform/gfx/Canvas.h"
#include "record/DeckGeometry.h"
#include "record/MarkerCircle.h"

namespace {

constexpr gfx::Colour CueMarkerColour = 0xFF7F7F;   // light blue
constexpr gfx::Colour PlayMarkerColour = 0x7F7FFF;  // light red

// Where a marker stands on the frame: a circle of radius m around the centre on the groove of
// fraction q of the track, and a line from the centre to (endX, endY) that has turned with the
// record: 45 revolutions a minute of track time, clockwise on screen, pointing down and to the
// right at the start of the track.
struct MarkerShape {
    std::int32_t m = 0;
    std::int32_t endX = 0, endY = 0;
    bool operator==(const MarkerShape&) const = default;
};

MarkerShape ShapeOf(const DeckGeometry& g, float q, double lengthSeconds, float cx, float cy) {
    const std::int32_t m = TruncateToInt32((1.0f - q) * static_cast<float>(g.grooveSpan)) +
                           static_cast<std::int32_t>(g.grooveInnerRadius);
    const double t = lengthSeconds * q * 45.0 * (1.0 / 60.0);
    const double a = (t - std::trunc(t)) * TwoPi - QuarterPi;
    const double ex = cx - std::sin(a) * m;
    const double ey = cy + std::cos(a) * m;
    return MarkerShape{m, TruncateToInt32(ex), TruncateToInt32(ey)};
}

void DrawMarker(gfx::Canvas& canvas, gfx::Colour colour, const MarkerShape& shape, int cxi,
                int cyi) {
    const std::int32_t m = shape.m;
    const gfx::Pen previous = canvas.selectPen({colour, 1});
    canvas.moveTo(cxi + m, cyi);
    canvas.angleArc(cxi, cyi, static_cast<unsigned>(m < 0 ? 0 : m), 0.0f, 360.0f);
    canvas.moveTo(cxi, cyi);
    canvas.lineTo(shape.endX, shape.endY);
    canvas.selectPen(previous);
}

// The parts of the picture that a frame paints: the top band across the whole width, and
// below it the middle columns only.
std::vector<gfx::Rect> PaintedArea(int w, int h) {
    // The factors are single-precision constants; the products are formed in double, which
    // gives 410, 69 and 320 for 460 pixels (in float, 460 × 0.15217391f rounds up to 70).
    const int yb = TruncateToInt32(static_cast<double>(h) * static_cast<double>(0.8913044f));
    const int xl = TruncateToInt32(static_cast<double>(w) * static_cast<double>(0.15217391f));
    const int wm = TruncateToInt32(static_cast<double>(w) * static_cast<double>(0.6956522f));
    return {gfx::Rect{0, 0, w, yb}, gfx::Rect{xl, yb, wm, h - yb}};
}

// Whether every pixel of `box` lies in one of the (disjoint) rectangles of `area`.
bool InsideArea(const gfx::Rect& box, const std::vector<gfx::Rect>& area) {
    long long inside = 0;
    for (const gfx::Rect& r : area) {
        const gfx::Rect part = box.intersected(r);
        inside += static_cast<long long>(part.width) * part.height;
    }
    return inside == static_cast<long long>(box.width) * box.height;
}

// Pixels a drawn line may stray from its ideal course, and a drawn circle from its radius.
constexpr int StrayPixels = 2;
constexpr int CircleStray = 3;
// Rows per rectangle along a line: short enough that a slanted line's rectangles hug it.
constexpr int BandRows = 32;
// Columns between two rectangles of a band below which they are sent as one.
constexpr int MergeGap = 16;

// Rectangles that hold every pixel of the line from (x0, y0) to (x1, y1) on rows 0 .. h - 1.
void AddLineCover(std::vector<gfx::Rect>& out, int x0, int y0, int x1, int y1, int h) {
    const int top = std::max(std::min(y0, y1), 0), bottom = std::min(std::max(y0, y1), h - 1);
    for (int y = top; y <= bottom; y += BandRows) {
        const int last = std::min(bottom, y + BandRows - 1);
        // The line's columns over these rows, from its course at their first and last row.
        auto xAt = [&](int row) {
            return x0 + static_cast<double>(x1 - x0) * (row - y0) / (y1 - y0);
        };
        const double a = y1 == y0 ? x0 : xAt(y), b = y1 == y0 ? x1 : xAt(last);
        const int left = static_cast<int>(std::floor(std::min(a, b))) - StrayPixels;
        const int right = static_cast<int>(std::ceil(std::max(a, b))) + StrayPixels;
        out.push_back(
            gfx::Rect{left, y - StrayPixels, right - left + 1, last - y + 1 + 2 * StrayPixels});
    }
}

// Rectangles that hold every pixel within `inner` .. `outer` of (cx, cy): band by band, the
// ring's two sides, or one span where the band passes over the hole.
void AddRingCover(std::vector<gfx::Rect>& out, int cx, int cy, int inner, int outer) {
    for (int y = cy - outer; y <= cy + outer; y += BandRows) {
        const int last = std::min(cy + outer, y + BandRows - 1);
        const double nearest =
            y <= cy && cy <= last ? 0.0 : std::min(std::abs(y - cy), std::abs(last - cy));
        const double farthest = std::max(std::abs(y - cy), std::abs(last - cy));
        const int reach = static_cast<int>(
            std::ceil(std::sqrt(std::max(0.0, double(outer) * outer - nearest * nearest))));
        const int hole = farthest < inner ? static_cast<int>(std::floor(std::sqrt(
                                                double(inner) * inner - farthest * farthest)))
                                          : 0;
        const int rows = last - y + 1;
        if (hole <= 1) {
            out.push_back(gfx::Rect{cx - reach, y, 2 * reach + 1, rows});
        } else {
            const int side = reach - hole + 1;
            out.push_back(gfx::Rect{cx - reach, y, side + 1, rows});
            out.push_back(gfx::Rect{cx + hole - 1, y, side + 1, rows});
        }
    }
}

// What moving a marker from `before` to `after` may change: the lines, and the circles when
// they are not the same circle.
void AddMarkerChange(std::vector<gfx::Rect>& out, const MarkerShape& before,
                     const MarkerShape& after, int cxi, int cyi, int h) {
    if (before == after) return;
    if (before.m != after.m) {
        const int inner = std::min(std::abs(before.m), std::abs(after.m)) - CircleStray;
        const int outer = std::max(std::abs(before.m), std::abs(after.m)) + CircleStray;
        AddRingCover(out, cxi, cyi, std::max(inner, 0), outer);
    }
    AddLineCover(out, cxi, cyi, before.endX, before.endY, h);
    AddLineCover(out, cxi, cyi, after.endX, after.endY, h);
}

}  // namespace

void DrawDeckFrameOnto(gfx::Bitmap& picture, const gfx::Bitmap& record, float cx, float cy, int w,
                       int h, const DeckMarkers& markers) {
    gfx::Bitmap frame(w, h);
    {
        gfx::Canvas canvas(frame);
        canvas.copy(0, 0, w, h, record, 0, 0);
        const int cxi = TruncateToInt32(cx), cyi = TruncateToInt32(cy);
        DrawMarker(canvas, CueMarkerColour,
                   ShapeOf(markers.geometry, markers.cuePoint, markers.lengthSeconds, cx, cy), cxi,
                   cyi);
        DrawMarker(canvas, PlayMarkerColour,
                   ShapeOf(markers.geometry, static_cast<float>(markers.position),
                           markers.lengthSeconds, cx, cy),
                   cxi, cyi);
    }
    gfx::Canvas onto(picture);
    for (const gfx::Rect& r : PaintedArea(w, h)) {
        onto.copy(r.x, r.y, r.width, r.height, frame, r.x, r.y);
    }
}

std::vector<gfx::Rect> MoveDeckMarkersOnto(gfx::Bitmap& picture, const gfx::Bitmap& record,
                                           float cx, float cy, int w, int h,
                                           const DeckMarkers& before, const DeckMarkers& after) {
    const int cxi = TruncateToInt32(cx), cyi = TruncateToInt32(cy);
    const MarkerShape cue = ShapeOf(after.geometry, after.cuePoint, after.lengthSeconds, cx, cy);
    const MarkerShape play =
        ShapeOf(after.geometry, static_cast<float>(after.position), after.lengthSeconds, cx, cy);
    std::vector<gfx::Rect> cover;
    AddMarkerChange(cover, ShapeOf(before.geometry, before.cuePoint, before.lengthSeconds, cx, cy),
                    cue, cxi, cyi, h);
    AddMarkerChange(
        cover,
        ShapeOf(before.geometry, static_cast<float>(before.position), before.lengthSeconds, cx, cy),
        play, cxi, cyi, h);
    // Band by band of rows, the parts that lie close together side by side become one
    // rectangle: the old and the new line lie close together, and few rectangles are cheap to
    // copy and to send, while the two sides of a ring stay apart.
    std::vector<gfx::Rect> changed, parts;
    const std::vector<gfx::Rect> painted = PaintedArea(w, h);
    for (int top = 0; top < h; top += BandRows) {
        const gfx::Rect band{0, top, w, BandRows};
        parts.clear();
        for (const gfx::Rect& r : cover) {
            const gfx::Rect part = r.intersected(band);
            if (!part.empty()) parts.push_back(part);
        }
        std::sort(parts.begin(), parts.end(),
                  [](const gfx::Rect& a, const gfx::Rect& b) { return a.x < b.x; });
        for (std::size_t i = 0; i < parts.size();) {
            int left = parts[i].x, right = parts[i].x + parts[i].width;
            int first = parts[i].y, last = parts[i].y + parts[i].height;
            for (++i; i < parts.size() && parts[i].x <= right + MergeGap; ++i) {
                right = std::max(right, parts[i].x + parts[i].width);
                first = std::min(first, parts[i].y),
                last = std::max(last, parts[i].y + parts[i].height);
            }
            for (const gfx::Rect& area : painted) {
                const gfx::Rect part =
                    gfx::Rect{left, first, right - left, last - first}.intersected(area);
                if (!part.empty()) changed.push_back(part);
            }
        }
    }
    if (changed.empty()) return changed;
    // Inside the changed rectangles: the record again, then both markers, in the frame's order.
    // The circles come from their kept pixels, the lines are drawn again; one canvas for all.
    for (const gfx::Rect& r : changed) picture.copyFrom(record, r);
    static MarkerCircle cueCircle, playCircle;
    const std::pair<MarkerCircle*, std::pair<gfx::Colour, MarkerShape>> markers[] = {
        {&cueCircle, {CueMarkerColour, cue}}, {&playCircle, {PlayMarkerColour, play}}};
    gfx::Canvas canvas(picture);
    for (const auto& [circle, marker] : markers) {
        const auto& [colour, shape] = marker;
        canvas.clipTo({});
        circle->paint(canvas, colour, shape.m, cxi, cyi, w, h, changed);
        canvas.selectPen({colour, 1});
        // The playing line lies above everything else, and where it has not moved the picture
        // shows it already: drawn whole and unclipped, when all of it is picture the frame
        // paints.
        if (circle == &playCircle &&
            InsideArea(gfx::Rect{std::min(cxi, shape.endX) - StrayPixels,
                                 std::min(cyi, shape.endY) - StrayPixels,
                                 std::abs(shape.endX - cxi) + 2 * StrayPixels + 1,
                                 std::abs(shape.endY - cyi) + 2 * StrayPixels + 1},
                       painted)) {
            canvas.moveTo(cxi, cyi);
            canvas.lineTo(shape.endX, shape.endY);
            continue;
        }
        // Otherwise the line again in each changed rectangle that it crosses: a one-rectangle
        // clip is the canvas's cheap one.
        std::vector<gfx::Rect> course;
        AddLineCover(course, cxi, cyi, shape.endX, shape.endY, h);
        for (const gfx::Rect& r : changed) {
            if (std::none_of(course.begin(), course.end(),
                             [&](const gfx::Rect& c) { return !c.intersected(r).empty(); }))
                continue;
            canvas.clipTo({r});
            canvas.moveTo(cxi, cyi);
            canvas.lineTo(shape.endX, shape.endY);
        }
    }
    return changed;
}
