// The window asks whether a drop would load before it offers a file of its own (Ctrl+O): the
// answer follows the drop's own rules.
#include <gtest/gtest.h>

#include <string>

#include "kit/MainDialogFixture.h"

namespace {

using testing_rezo77::MainDialogFixture;

TEST(DropQuery, NoWhileTheRecordSoundsNorDuringALoad) {
    MainDialogFixture f;
    f.startActive();
    EXPECT_TRUE(f.dialog.dropWouldLoad());  // no track yet
    f.sim.dropFiles({f.demoTrack()});
    EXPECT_TRUE(f.dialog.dropWouldLoad());  // loaded, motor off
    f.ticks(1);
    f.sim.pressButton(IDC_START);
    f.ticks(2);
    f.sim.releaseButton(IDC_START);
    ASSERT_TRUE(f.deck.platter.motorOn && deckPlayer.isSounding());
    EXPECT_FALSE(f.dialog.dropWouldLoad());
    // Played to its end with the motor on: nothing sounds.
    deckPlayer.setPosition(0.99f);
    f.ticks(40);
    ASSERT_TRUE(f.deck.platter.motorOn);
    EXPECT_TRUE(f.dialog.dropWouldLoad());

    // A load that fails shows its box while it still runs: asked from inside it, no.
    bool askedInside = false, answerInside = true;
    f.sim.setBoxListener([&](const auto&) {
        askedInside = true;
        answerInside = f.dialog.dropWouldLoad();
    });
    f.sim.dropFiles({f.folder.str() + "/missing.mp3"});
    ASSERT_TRUE(askedInside);
    EXPECT_FALSE(answerInside);
    EXPECT_TRUE(f.dialog.dropWouldLoad());  // the load is over
}

}  // namespace
