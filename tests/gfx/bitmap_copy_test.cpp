// Copying a block of pixels to the same place of another bitmap, clipped to both.
#include <gtest/gtest.h>

#include "platform/gfx/Bitmap.h"

namespace {

TEST(BitmapCopy, CopiesTheAreaInPlaceAndSkipsWhatLiesOutsideEither) {
    struct Case {
        const char* what;
        gfx::Rect area;
        int sourceSize;
    };
    for (const Case& c :
         {Case{"inside", {2, 3, 4, 2}, 10}, Case{"past the corner", {7, 8, 9, 9}, 10},
          Case{"above and left", {-3, -2, 5, 4}, 10},
          Case{"a smaller source", {0, 0, 10, 10}, 6}}) {
        SCOPED_TRACE(c.what);
        gfx::Bitmap source(c.sourceSize, c.sourceSize), target(10, 10);
        for (int y = 0; y < c.sourceSize; ++y)
            for (int x = 0; x < c.sourceSize; ++x)
                source.setPixel(x, y, gfx::Rgb(x * 20, y * 20, 7));
        target.fill(gfx::White);
        target.copyFrom(source, c.area);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool copied = x >= c.area.x && x < c.area.x + c.area.width && y >= c.area.y &&
                                    y < c.area.y + c.area.height && x < c.sourceSize &&
                                    y < c.sourceSize;
                ASSERT_EQ(target.pixel(x, y), copied ? source.pixel(x, y) : gfx::White)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
