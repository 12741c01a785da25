#include <gtest/gtest.h>

#include "platform/gfx/Canvas.h"

namespace {

constexpr gfx::Colour Paper = gfx::Rgb(0x20, 0x40, 0x60);
constexpr gfx::Colour Ink = gfx::Rgb(0xFF, 0x7F, 0x7F);
constexpr gfx::Colour Fill = gfx::Rgb(0x7F, 0x7F, 0xFF);

gfx::Bitmap Sheet() {
    gfx::Bitmap sheet(40, 40);
    sheet.fill(Paper);
    return sheet;
}

class EllipseBox : public ::testing::TestWithParam<bool> {};

// The box excludes its right and bottom edges, with or without smoothing.
TEST_P(EllipseBox, CoversLeftTopUpToRightBottomExcluded) {
    gfx::Bitmap sheet = Sheet();
    {
        gfx::Canvas canvas(sheet);
        canvas.setSmoothing(GetParam());
        canvas.selectPen({Ink, 1});
        canvas.selectBrush({Fill});
        canvas.ellipse(10, 10, 30, 30);  // 20 × 20 pixels: 10..29
    }
    // Row and column through the middle: outline at 10 and 29, fill between, paper outside.
    for (int mid : {19, 20}) {
        EXPECT_EQ(sheet.pixel(9, mid), Paper);
        EXPECT_EQ(sheet.pixel(30, mid), Paper);
        EXPECT_EQ(sheet.pixel(mid, 9), Paper);
        EXPECT_EQ(sheet.pixel(mid, 30), Paper);
        EXPECT_NE(sheet.pixel(10, mid), Paper);
        EXPECT_NE(sheet.pixel(29, mid), Paper);
        EXPECT_NE(sheet.pixel(mid, 10), Paper);
        EXPECT_NE(sheet.pixel(mid, 29), Paper);
    }
    EXPECT_EQ(sheet.pixel(20, 20), Fill);
    EXPECT_EQ(sheet.pixel(15, 20), Fill);
    if (!GetParam()) {
        EXPECT_EQ(sheet.pixel(10, 20), Ink);
        EXPECT_EQ(sheet.pixel(29, 19), Ink);
    }
}

INSTANTIATE_TEST_SUITE_P(Smoothing, EllipseBox, ::testing::Bool());

TEST(Canvas, ConcentricRingsOneApartLeaveTheirFillBetweenOutlinesOnTheDiagonals) {
    // The record's grooves: rings one pixel apart, each outlined in black. The fill of a ring
    // still shows where two neighbouring outlines leave a gap.
    gfx::Bitmap sheet(100, 100);
    {
        gfx::Canvas canvas(sheet);
        canvas.selectPen({gfx::Black, 1});
        for (int r = 40; r > 30; --r) {
            canvas.selectBrush({r == 40 ? gfx::White : gfx::Rgb(0x40, 0x40, 0x40)});
            canvas.ellipse(50 - r, 50 - r, 50 + r, 50 + r);
        }
    }
    int whites = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) whites += sheet.pixel(x, y) == gfx::White;
    EXPECT_GT(whites, 0);
}

TEST(Canvas, LineStopsShortOfItsEndWhichBecomesCurrent) {
    gfx::Bitmap sheet = Sheet();
    {
        gfx::Canvas canvas(sheet);
        canvas.selectPen({Ink, 1});
        canvas.moveTo(2, 5);
        canvas.lineTo(8, 5);
        canvas.lineTo(8, 9);
    }
    for (int x = 2; x <= 7; ++x) EXPECT_EQ(sheet.pixel(x, 5), Ink) << x;
    EXPECT_EQ(sheet.pixel(1, 5), Paper);
    for (int y = 5; y <= 8; ++y) EXPECT_EQ(sheet.pixel(8, y), Ink) << y;
    EXPECT_EQ(sheet.pixel(8, 9), Paper);
}

TEST(Canvas, FullAngleArcIsACircleThroughFourPointsAtTheRadius) {
    gfx::Bitmap sheet = Sheet();
    {
        gfx::Canvas canvas(sheet);
        canvas.selectPen({Ink, 1});
        canvas.moveTo(20 + 12, 20);
        canvas.angleArc(20, 20, 12, 0.0f, 360.0f);
    }
    EXPECT_EQ(sheet.pixel(32, 20), Ink);
    EXPECT_EQ(sheet.pixel(8, 20), Ink);
    EXPECT_EQ(sheet.pixel(20, 8), Ink);
    EXPECT_EQ(sheet.pixel(20, 32), Ink);
    EXPECT_EQ(sheet.pixel(20, 20), Paper);  // no fill
    EXPECT_EQ(sheet.pixel(33, 20), Paper);
    EXPECT_EQ(sheet.pixel(20, 33), Paper);
}

TEST(Canvas, ArcStartsWithALineFromTheCurrentPosition) {
    gfx::Bitmap sheet = Sheet();
    {
        gfx::Canvas canvas(sheet);
        canvas.selectPen({Ink, 1});
        canvas.moveTo(20, 20);
        canvas.angleArc(20, 20, 10, 0.0f, 90.0f);  // line to (30, 20), arc up to (20, 10)
        canvas.lineTo(20, 20);                     // continues from the arc's end
    }
    EXPECT_EQ(sheet.pixel(25, 20), Ink);
    EXPECT_EQ(sheet.pixel(20, 15), Ink);
    EXPECT_EQ(sheet.pixel(20, 30), Paper);  // the lower half of the circle is not drawn
    EXPECT_EQ(sheet.pixel(10, 20), Paper);
}

struct CopyCase {
    const char* name;
    int x, y, w, h, sx, sy;
    // a target pixel and whether it then holds the source's colour
    int px, py;
    bool copied;
};

class CopyBlock : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyBlock, CopiesOnlyWhatLiesInsideBothBitmaps) {
    const CopyCase& c = GetParam();
    gfx::Bitmap source(10, 10);
    source.fill(Ink);
    gfx::Bitmap target = Sheet();
    {
        gfx::Canvas canvas(target);
        canvas.copy(c.x, c.y, c.w, c.h, source, c.sx, c.sy);
    }
    EXPECT_EQ(target.pixel(c.px, c.py), c.copied ? Ink : Paper) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyBlock,
    ::testing::Values(CopyCase{"inside", 5, 5, 4, 4, 0, 0, 8, 8, true},
                      CopyCase{"just past the block", 5, 5, 4, 4, 0, 0, 9, 8, false},
                      CopyCase{"block wider than the source", 0, 0, 30, 30, 0, 0, 12, 2, false},
                      CopyCase{"source corner", 0, 0, 30, 30, 5, 5, 4, 4, true},
                      CopyCase{"past source corner", 0, 0, 30, 30, 5, 5, 5, 5, false},
                      CopyCase{"negative target", -5, -5, 10, 10, 0, 0, 4, 4, true},
                      CopyCase{"negative source", 0, 0, 10, 10, -3, 0, 2, 0, false},
                      CopyCase{"negative source, inside", 0, 0, 10, 10, -3, 0, 3, 0, true},
                      CopyCase{"past the target", 35, 35, 10, 10, 0, 0, 39, 39, true}));

TEST(Bitmap, StartsBlackAndCopiesArePrivate) {
    gfx::Bitmap a(3, 2);
    EXPECT_EQ(a.width(), 3);
    EXPECT_EQ(a.height(), 2);
    EXPECT_EQ(a.pixel(2, 1), gfx::Black);
    gfx::Bitmap b = a;
    b.setPixel(0, 0, Ink);
    EXPECT_EQ(b.pixel(0, 0), Ink);
    EXPECT_EQ(a.pixel(0, 0), gfx::Black);
    EXPECT_EQ(a.pixel(-1, 0), gfx::Black);
    gfx::Bitmap empty(0, 5);
    EXPECT_EQ(empty.width(), 0);
    gfx::Canvas canvas(empty);  // drawing on nothing does nothing
    canvas.ellipse(0, 0, 4, 4);
}

}  // namespace

TEST(Canvas, SetPixelsSetsExactlyThoseInsideTheClipAndKeepsThePen) {
    const std::vector<gfx::Pixel> pixels = {{3, 3}, {4, 3}, {10, 7}, {0, 0}, {15, 15}};
    for (const bool smoothing : {false, true}) {
        SCOPED_TRACE(smoothing ? "smoothing" : "no smoothing");
        gfx::Bitmap sheet = Sheet();
        {
            gfx::Canvas canvas(sheet);
            canvas.setSmoothing(smoothing);
            canvas.selectPen({Ink, 1});
            canvas.clipTo({gfx::Rect{0, 0, 12, 12}});
            canvas.setPixels(pixels, gfx::Rgb(0, 200, 0));
            canvas.clipTo({});
            canvas.moveTo(1, 20);
            canvas.lineTo(6, 20);
        }
        int set = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) set += sheet.pixel(x, y) == gfx::Rgb(0, 200, 0);
        EXPECT_EQ(set, 4);  // (15, 15) lies outside the clip
        for (const gfx::Pixel& p : {pixels[0], pixels[1], pixels[2], pixels[3]})
            EXPECT_EQ(sheet.pixel(p.x, p.y), gfx::Rgb(0, 200, 0)) << p.x << "," << p.y;
        EXPECT_EQ(sheet.pixel(15, 15), Paper);
        if (!smoothing) {
            EXPECT_EQ(sheet.pixel(3, 20), Ink);  // the pen is still the ink
        }
    }
}
