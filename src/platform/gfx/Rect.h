#pragma once
// A rectangle of pixels: its top-left corner and its size. UI thread only.

namespace gfx {

struct Rect {
    int x = 0, y = 0;
    int width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    // The part that lies inside both; empty when they do not meet.
    Rect intersected(const Rect& other) const {
        const int left = x > other.x ? x : other.x;
        const int top = y > other.y ? y : other.y;
        const int right = x + width < other.x + other.width ? x + width : other.x + other.width;
        const int bottom =
            y + height < other.y + other.height ? y + height : other.y + other.height;
        if (right <= left || bottom <= top) return Rect{};
        return Rect{left, top, right - left, bottom - top};
    }
};

}  // namespace gfx
