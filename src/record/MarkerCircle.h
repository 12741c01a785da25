#pragma once
// The circle of a marker as the canvas draws it, kept as pixels: a marker's circle stays put
// while its line turns, so a tick paints the few of its pixels that lie where it repaints
// instead of drawing the whole circle again. UI thread only.
#include <cstdint>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Colour.h"
#include "platform/gfx/Rect.h"

class MarkerCircle {
  public:
    // Paints on `canvas` the pixels of the circle of radius m around (cxi, cyi) that lie
    // inside `within` in `colour`: the same pixels that a 1-pixel pen draws with moveTo
    // (cxi + m, cyi) and a full angleArc around the centre, on a w × h picture without
    // smoothing.
    void paint(gfx::Canvas& canvas, gfx::Colour colour, std::int32_t m, int cxi, int cyi, int w,
               int h, const std::vector<gfx::Rect>& within);

  private:
    void find(std::int32_t m, int cxi, int cyi, int w, int h);

    bool found_ = false;
    std::int32_t m_ = 0;
    int cxi_ = 0, cyi_ = 0, w_ = 0, h_ = 0;
    int top_ = 0;                         // the row of rows_[0]
    std::vector<std::vector<int>> rows_;  // the circle's columns in each row, left to right
    gfx::Bitmap scratch_{0, 0};           // black between two finds
    std::vector<gfx::Pixel> painted_;     // kept for its storage
};
