#pragma once
// A drawing surface over one Bitmap, with a selected pen and brush and a current position,
// as a memory device context has them. Geometry follows the classic rules: an ellipse's
// bounding box excludes its right and bottom edges, a line excludes its last point, and
// every coordinate is a whole pixel. With smoothing on, the same shapes get antialiased
// edges. UI thread only; the bitmap must outlive the canvas.
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Rect.h"

namespace gfx {

// A solid pen; width in pixels (0 or 1 both draw one pixel wide).
struct Pen {
    Colour colour = Black;
    int width = 1;
};

// A solid brush; hollow draws no fill.
struct Brush {
    Colour colour = White;
    bool hollow = false;
};

// One pixel's place.
struct Pixel {
    int x = 0, y = 0;
};

class Canvas {
  public:
    // Starts with a black 1-pixel pen, a white brush, the position at (0, 0), no smoothing.
    explicit Canvas(Bitmap& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Bitmap& target() { return target_; }

    // Selects a pen or a brush; returns the one selected before.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    void setSmoothing(bool on);
    // Later drawing (copies included) touches only the pixels inside these rectangles; none
    // lifts the clip. The pixels drawn there are the ones the same drawing gives unclipped.
    void clipTo(const std::vector<Rect>& rects);

    // The ellipse inside the box (left, top) .. (right, bottom), right and bottom excluded:
    // filled with the brush, outlined with the pen.
    void ellipse(int left, int top, int right, int bottom);
    void moveTo(int x, int y);
    // A line with the pen from the current position up to (x, y), which becomes current.
    void lineTo(int x, int y);
    // A line from the current position to the start of the arc, then the arc of the circle of
    // `radius` around (x, y) from `startDegrees` through `sweepDegrees` (counter-clockwise on
    // screen when positive; 0 degrees points right). The arc's end becomes current.
    void angleArc(int x, int y, unsigned radius, float startDegrees, float sweepDegrees);
    // Sets each of these pixels to `colour` (within the clip, smoothing or not); the selected
    // pen and the position stay.
    void setPixels(const std::vector<Pixel>& pixels, Colour colour);
    // Copies the width × height block at (sourceX, sourceY) of `source` to (x, y), replacing
    // what was there. Parts outside either bitmap are skipped.
    void copy(int x, int y, int width, int height, const Bitmap& source, int sourceX, int sourceY);

  private:
    struct Impl;
    Bitmap& target_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
