// Tracks from dropped files and from the command line.
#include <gtest/gtest.h>

#include <string>

#include "kit/MainDialogFixture.h"

namespace {

using testing_rezo77::MainDialogFixture;

// The controls that stay open until a track loads and close once one has.
const int TrackChoices[] = {IDC_DEVICE, IDC_CODEC, IDC_STEREO, IDC_LEFT, IDC_RIGHT};

void ExpectChoicesOpen(const ui::Dialog& d, bool open) {
    // The id is streamed with each failure, so the message names the control that differs.
    for (int id : TrackChoices) EXPECT_EQ(d.control(id).enabled, open) << id;
}

TEST(Drop, TheFirstFileLoadsAndTheChoicesCloseForGood) {
    MainDialogFixture f;
    f.startActive();
    const std::string demo = f.demoTrack();
    // Only the first path is loaded, and the title takes its name without the extension.
    f.sim.dropFiles({demo, f.folder.str() + "/b.mp3", f.folder.str() + "/c.mp3"});
    EXPECT_EQ(f.dialog.title(), "REZO77 - demo");
    EXPECT_TRUE(f.sim.messageBoxes().empty());
    ExpectChoicesOpen(f.dialog, false);
    EXPECT_NEAR(deckPlayer.lengthSeconds(), 32.0, 0.1);

    // A later load that fails leaves them closed.
    f.sim.dropFiles({f.folder.str() + "/missing.mp3"});
    // A failed load shows a box but does not reopen the choices.
    EXPECT_FALSE(f.sim.messageBoxes().empty());
    ExpectChoicesOpen(f.dialog, false);
}

TEST(Drop, OnlyTheFirstFileIsTried) {
    MainDialogFixture f;
    f.startActive();
    const std::string demo = f.demoTrack();
    // A missing first file means nothing loads, even though the second path is valid.
    f.sim.dropFiles({f.folder.str() + "/missing.mp3", demo});
    EXPECT_EQ(f.dialog.title(), "REZO77");
    ExpectChoicesOpen(f.dialog, true);
}

TEST(Drop, IgnoredWhileTheRecordPlaysLoadedOnceItStopsSounding) {
    MainDialogFixture f;
    f.startActive();
    f.sim.dropFiles({f.demoTrack()});
    f.ticks(1);
    f.sim.pressButton(IDC_START);
    f.ticks(2);
    // Pressing START for two ticks after the load turns the motor on, and the track sounds.
    f.sim.releaseButton(IDC_START);
    ASSERT_TRUE(f.deck.platter.motorOn);
    ASSERT_TRUE(deckPlayer.isSounding());

    const std::string other = f.demoTrack("other.mp3");
    // While the track sounds, the drop is ignored and the title stays.
    f.sim.dropFiles({other});
    EXPECT_EQ(f.dialog.title(), "REZO77 - demo");  // ignored

    // Played to its end with the motor still on: nothing sounds, so a drop loads.
    deckPlayer.setPosition(0.99f);
    // Forty ticks from position 0.99 run the track to its end, so it stops sounding.
    f.ticks(40);
    ASSERT_TRUE(f.deck.platter.motorOn);
    ASSERT_FALSE(deckPlayer.isSounding());
    f.sim.dropFiles({other});
    EXPECT_EQ(f.dialog.title(), "REZO77 - other");
    EXPECT_FALSE(f.deck.platter.motorOn);  // a load stops the motor
}

TEST(CommandLine, ThePathAsGivenQuotesIncluded) {
    {
        MainDialogFixture f;
        const std::string demo = f.demoTrack("my song.mp3");
        commandLine = demo;  // arguments joined by single spaces
        f.start();
        EXPECT_EQ(f.dialog.title(), "REZO77 - my song");
        ExpectChoicesOpen(f.dialog, false);
    }
    {
        MainDialogFixture f;
        commandLine = "\"" + f.demoTrack() + "\"";  // the quotes stay: no such file
        f.start();
        EXPECT_EQ(f.dialog.title(), "REZO77");
        EXPECT_FALSE(f.sim.messageBoxes().empty());
        ExpectChoicesOpen(f.dialog, true);
        // A failed command-line load does not quit: the window stays up, and the deck timer is set
        // exactly once.
        EXPECT_FALSE(f.dialog.quitPosted());
        EXPECT_EQ(f.dialog.timers().count(DeckTimerId), 1u);
    }
}

}  // namespace
