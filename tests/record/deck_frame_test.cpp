#include <gtest/gtest.h>

#include <cmath>

#include "deck/Deck.h"
#include "deck/DeckTickResult.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ControlPictures.h"
#include "platform/ui/Dialog.h"
#include "record/DeckFrame.h"
#include "record/DeckGeometry.h"
#include "record/RecordImage.h"
#include "window/ControlIds.h"
#include "window/PlatterPicture.h"

namespace {

constexpr gfx::Colour Untouched = 0x00FF00;
constexpr gfx::Colour CueColour = 0xFF7F7F;
constexpr gfx::Colour PlayColour = 0x7F7FFF;

struct Frame {
    gfx::Bitmap record{460, 460};  // all black
    gfx::Bitmap picture{460, 460};

    Frame() { picture.fill(Untouched); }
    void draw(float cue, double position, double lengthSeconds) {
        DeckMarkers m;
        m.geometry = ComputeDeckGeometry(460);
        m.cuePoint = cue;
        m.position = position;
        m.lengthSeconds = lengthSeconds;
        DrawDeckFrameOnto(picture, record, 230.0f, 230.0f, 460, 460, m);
    }
    // Whether `colour` is on the ray from the centre at `degrees` clockwise from straight
    // down, `distance` pixels out, give or take the one pixel that a line's steps may lie off.
    bool along(double degrees, double distance, gfx::Colour colour) const {
        const double a = degrees * M_PI / 180.0;
        const int x = static_cast<int>(std::lround(230 - std::sin(a) * distance));
        const int y = static_cast<int>(std::lround(230 + std::cos(a) * distance));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (picture.pixel(x + dx, y + dy) == colour) return true;
        return false;
    }
};

TEST(DeckFrame, PaintsTheTopBandAndOnlyTheMiddleBelowIt) {
    Frame f;
    f.draw(0.0f, 0.0f, 0.0);
    for (int y = 0; y < 460; ++y) {
        for (int x = 0; x < 460; ++x) {
            const bool painted = y < 410 || (x >= 69 && x < 389);
            ASSERT_EQ(f.picture.pixel(x, y) != Untouched, painted) << x << "," << y;
        }
    }
}

TEST(DeckFrame, CueMarkerAtTheStartLiesOnTheOuterGrooveAndPointsDownRight) {
    Frame f;
    f.draw(0.0f, 1.0, 10.0);  // playing marker at the end of a 10 s track: 7.5 turns
    // The cue circle has the outer groove's radius, 222, around (230, 230).
    EXPECT_EQ(f.picture.pixel(230 + 222, 230), CueColour);
    EXPECT_EQ(f.picture.pixel(230 - 222, 230), CueColour);
    EXPECT_EQ(f.picture.pixel(230, 230 + 222), CueColour);
    EXPECT_EQ(f.picture.pixel(230, 230 - 222), CueColour);
    // Its line runs from the centre down and to the right (45 degrees clockwise from down).
    for (double d : {20.0, 60.0, 150.0}) EXPECT_TRUE(f.along(-45.0, d, CueColour)) << d;
    EXPECT_FALSE(f.along(45.0, 60.0, CueColour));
    EXPECT_TRUE(f.along(135.0, 60.0, PlayColour));  // half a turn on: up and to the left
    // The playing marker at the end: the inner groove, 99.
    EXPECT_EQ(f.picture.pixel(230 + 99, 230), PlayColour);
    EXPECT_EQ(f.picture.pixel(230 - 99, 230), PlayColour);
}

TEST(DeckFrame, PlayingLineTurnsClockwiseAt45RevolutionsAMinuteOfTrackTime) {
    struct Case {
        double seconds;  // track time played
        double degrees;  // where the line points, clockwise from straight down
    };
    // 1 s at 45 rpm is three quarters of a turn: from down-right round to up-right.
    for (const Case& c : {Case{0.0, -45.0}, Case{1.0 / 3.0, 45.0}, Case{2.0 / 3.0, 135.0},
                          Case{1.0, 225.0}, Case{4.0 / 3.0, 315.0}}) {
        Frame f;
        f.draw(0.0f, c.seconds / 200.0, 200.0);
        for (double d : {30.0, 70.0}) {
            EXPECT_TRUE(f.along(c.degrees, d, PlayColour)) << c.seconds << " s at " << d;
            EXPECT_FALSE(f.along(c.degrees + 90.0, d, PlayColour)) << c.seconds << " s at " << d;
        }
    }
}

TEST(DeckFrame, NoTrackDrawsBothMarkersAtTheStartWithoutFailing) {
    // A closed player answers 0 for position and length: both markers on the outer groove.
    Frame f;
    f.draw(0.0f, 0.0, 0.0);
    EXPECT_EQ(f.picture.pixel(230 + 222, 230), PlayColour);  // drawn over the cue marker
    f.draw(0.0f, std::nan(""), std::nan(""));
    EXPECT_NE(f.picture.pixel(0, 0), Untouched);
}

}  // namespace

namespace {

ui::DialogTemplate PlatterOnly() {
    ui::DialogTemplate t;
    t.caption = "REZO77";
    t.width = 441;
    t.height = 309;
    ui::ControlSpec row;
    row.id = 1011;
    row.kind = ui::ControlKind::Picture;
    row.x = 14;
    row.y = 13;
    row.width = 308;
    row.height = 283;
    row.bitmapId = 107;
    row.bitmapWidth = 460;
    row.bitmapHeight = 460;
    t.controls.push_back(row);
    return t;
}

TEST(DeckFrame, TickPaintsThePlatterPictureOnlyOnceARecordExists) {
    gfx::ForgetControlPictures();
    ui::Dialog dialog(PlatterOnly());
    Deck deck;
    DeckTickResult tick;
    tick.centreX = tick.centreY = 230.0f;
    tick.width = tick.height = 460;
    DrawPlatterPicture(dialog, deck, tick);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), 0u);  // the control shows bitmap 107 as it is

    deck.platter.cuePoint = 0.5f;
    deck.recordBitmap =
        BuildRecordImageOfSize("/nonexistent/rezo77/forward.pcm", 460, 460, deck.deckGeometry);
    ASSERT_TRUE(deck.recordBitmap);
    EXPECT_EQ(deck.recordBitmap->width(), 460);
    EXPECT_EQ(deck.deckGeometry.grooveSpan, 123u);
    DrawPlatterPicture(dialog, deck, tick);
    const std::uint64_t painted = gfx::ControlPictureVersion(1011);
    EXPECT_GE(painted, 2u);
    gfx::Bitmap* picture = gfx::FindControlPicture(IDC_PLATTER);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixel(229, 180), 0xFFFFFFu);  // the record's label over the mat
    EXPECT_EQ(picture->pixel(229, 100), 0u);         // a black groove where the mat was white
    // The platter's cue point halfway: the cue circle on groove 99 + 61.
    EXPECT_EQ(picture->pixel(230, 230 - 160), CueColour);
    EXPECT_EQ(picture->pixel(230 - 160, 230), CueColour);
    // Nothing moved: the picture already shows this frame. A new cue point is drawn.
    DrawPlatterPicture(dialog, deck, tick);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), painted);
    deck.platter.cuePoint = 0.25f;
    DrawPlatterPicture(dialog, deck, tick);
    EXPECT_EQ(gfx::ControlPictureVersion(1011), painted + 1);
    EXPECT_EQ(picture->pixel(230, 230 - 160), 0u);
    gfx::ForgetControlPictures();
}

}  // namespace
