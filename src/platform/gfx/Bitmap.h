#pragma once
// A memory bitmap: 24-bit colour pixels, top row first. Black when made. UI thread only.
#include <memory>
#include <vector>

#include "platform/gfx/Colour.h"
#include "platform/gfx/Rect.h"

namespace gfx {

class Bitmap {
  public:
    // A width × height bitmap, all black; a size below 1 gives an empty bitmap.
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap& other);  // a copy of the pixels
    Bitmap& operator=(const Bitmap& other);

    int width() const;
    int height() const;
    // The pixel at (x, y); black outside the bitmap.
    Colour pixel(int x, int y) const;
    void setPixel(int x, int y, Colour colour);  // ignored outside the bitmap
    void fill(Colour colour);
    // Appends to `columns`, left to right, the columns from x0 to x1 of row y whose pixel is
    // not `background`; columns outside the bitmap are skipped.
    void findColumnsNotOf(Colour background, int y, int x0, int x1,
                          std::vector<int>& columns) const;
    // Copies the pixels of `source` inside `area` to the same place here; parts outside
    // either bitmap are skipped. Not while a canvas draws on this bitmap.
    void copyFrom(const Bitmap& source, const Rect& area);

    struct Impl;  // the platform's image (platform/gfx/QtImage.h)
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
