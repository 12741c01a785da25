#include <gtest/gtest.h>

#include "platform/gfx/ControlPictures.h"
#include "platform/gfx/Pictures.h"

namespace {

bool IsGrey(gfx::Colour c) {
    return gfx::RedOf(c) == gfx::GreenOf(c) && gfx::GreenOf(c) == gfx::BlueOf(c) &&
           gfx::RedOf(c) > 0x40 && gfx::RedOf(c) < 0xC0;
}

TEST(Pictures, DeckFaceIsGreyWithTheBlackPlatterWell) {
    auto face = gfx::LoadPicture(105);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->width(), 640);
    EXPECT_EQ(face->height(), 480);
    EXPECT_TRUE(IsGrey(face->pixel(3, 3)));
    EXPECT_TRUE(IsGrey(face->pixel(240, 475)));  // below the well
    // The well: radius 230 around (240, 240).
    for (auto [x, y] : {std::pair{240, 240}, {240, 12}, {12, 240}, {468, 240}, {240, 468}})
        EXPECT_EQ(face->pixel(x, y), gfx::Black) << x << "," << y;
    EXPECT_NE(face->pixel(240, 6), gfx::Black);
    EXPECT_NE(face->pixel(474, 240), gfx::Black);
}

TEST(Pictures, PlatterIsTheFaceUnderItWithAWhiteMat) {
    auto face = gfx::LoadPicture(105);
    auto platter = gfx::LoadPicture(107);
    ASSERT_TRUE(face && platter);
    EXPECT_EQ(platter->width(), 460);
    EXPECT_EQ(platter->height(), 460);
    EXPECT_EQ(platter->pixel(230, 40), gfx::White);
    EXPECT_EQ(platter->pixel(230, 230), gfx::Black);  // the spindle
    EXPECT_EQ(platter->pixel(230, 456), gfx::Black);  // the rim
    // The corners are the face at the platter's place (10, 10 on the face), white frames of
    // Start and Pick Up included, and those frames stay inside the corners that the tick
    // never paints.
    int framePixels = 0;
    for (int y = 0; y < 460; ++y) {
        for (int x = 0; x < 460; ++x) {
            const double dx = x - 229.5, dy = y - 229.5;
            if (dx * dx + dy * dy < 232.0 * 232.0) continue;
            ASSERT_EQ(platter->pixel(x, y), face->pixel(x + 10, y + 10)) << x << "," << y;
            if (platter->pixel(x, y) == gfx::White) {
                ++framePixels;
                EXPECT_GE(y, 410);
                EXPECT_TRUE(x < 69 || x >= 389) << x;
            }
        }
    }
    EXPECT_GT(framePixels, 100);
}

TEST(Pictures, UnknownResourceGivesNothing) {
    EXPECT_FALSE(gfx::LoadPicture(999));
}

TEST(ControlPictures, StartFromTheResourceAndCountChanges) {
    gfx::ForgetControlPictures();
    EXPECT_EQ(gfx::FindControlPicture(1011), nullptr);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), 0u);
    gfx::Bitmap& platter = gfx::ControlPicture(1011, 107, 460, 460);
    EXPECT_EQ(platter.width(), 460);
    EXPECT_EQ(platter.pixel(230, 40), gfx::White);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), 1u);
    EXPECT_EQ(&gfx::ControlPicture(1011, 107, 1, 1), &platter);  // made once
    gfx::ControlPictureChanged(1011);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), 2u);
    EXPECT_EQ(gfx::FindControlPicture(1011), &platter);

    gfx::Bitmap& missing = gfx::ControlPicture(5, 999, 7, 3);
    EXPECT_EQ(missing.width(), 7);
    EXPECT_EQ(missing.pixel(0, 0), gfx::Black);
    gfx::ForgetControlPictures();
    EXPECT_EQ(gfx::FindControlPicture(1011), nullptr);
}

}  // namespace
