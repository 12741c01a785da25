#include "record/MarkerCircle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/Canvas.h"

namespace {

// How far a drawn pixel of the circle may lie from its ideal course.
constexpr int Stray = 3;

}  // namespace

void MarkerCircle::find(std::int32_t m, int cxi, int cyi, int w, int h) {
    found_ = true;
    m_ = m, cxi_ = cxi, cyi_ = cyi, w_ = w, h_ = h;
    // Drawn once, white on black, at its own place on a picture of the same size, so that the
    // canvas rounds every point as it does in the frame.
    if (scratch_.width() != w || scratch_.height() != h) scratch_ = gfx::Bitmap(w, h);
    gfx::Bitmap& scratch = scratch_;
    {
        gfx::Canvas canvas(scratch);
        canvas.selectPen({gfx::White, 1});
        canvas.moveTo(cxi + m, cyi);
        canvas.angleArc(cxi, cyi, static_cast<unsigned>(m < 0 ? 0 : m), 0.0f, 360.0f);
    }
    const int reach = std::abs(m) + Stray;
    top_ = std::max(0, cyi - reach);
    const int bottom = std::min(h - 1, cyi + reach);
    rows_.assign(static_cast<std::size_t>(std::max(0, bottom - top_ + 1)), {});
    const double outer = static_cast<double>(reach);
    const double inner = m > 2 * Stray ? static_cast<double>(m - Stray) : 0.0;
    for (int y = top_; y <= bottom; ++y) {
        const double dy = y - cyi;
        // Only the ring's own columns on each side are looked at.
        const double far = std::sqrt(std::max(0.0, outer * outer - dy * dy));
        const double near = std::sqrt(std::max(0.0, inner * inner - dy * dy));
        const int farCols = static_cast<int>(std::ceil(far)) + 1;
        const int nearCols = std::max(0, static_cast<int>(std::floor(near)) - 1);
        std::vector<int>& row = rows_[static_cast<std::size_t>(y - top_)];
        // The two sides meet where the ring has no hole: a column is taken once.
        scratch.findColumnsNotOf(gfx::Black, y, cxi - farCols, cxi - nearCols, row);
        scratch.findColumnsNotOf(gfx::Black, y, std::max(cxi + nearCols, cxi - nearCols + 1),
                                 cxi + farCols, row);
        for (int x : row) scratch.setPixel(x, y, gfx::Black);  // black again for the next find
    }
}

void MarkerCircle::paint(gfx::Canvas& canvas, gfx::Colour colour, std::int32_t m, int cxi, int cyi,
                         int w, int h, const std::vector<gfx::Rect>& within) {
    if (!found_ || m != m_ || cxi != cxi_ || cyi != cyi_ || w != w_ || h != h_) {
        find(m, cxi, cyi, w, h);
    }
    painted_.clear();
    for (const gfx::Rect& r : within) {
        const int first = std::max(r.y, top_);
        const int last = std::min(r.y + r.height, top_ + static_cast<int>(rows_.size())) - 1;
        for (int y = first; y <= last; ++y) {
            for (int x : rows_[static_cast<std::size_t>(y - top_)]) {
                if (x >= r.x && x < r.x + r.width) painted_.push_back({x, y});
            }
        }
    }
    canvas.setPixels(painted_, colour);
}
