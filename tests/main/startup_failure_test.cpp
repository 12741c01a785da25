// What ends the program at start-up, and a device that cannot be opened later.
#include <gtest/gtest.h>

#include <span>

#include "kit/MainDialogFixture.h"
#include "window/ControlSetup.h"
#include "window/DeckHotKeys.h"
#include "audio/SoundDevice.h"
#include "platform/codec/CodecDriver.h"
#include "platform/sound/Output.h"

namespace {

using testing_rezo77::MainDialogFixture;

sound::Result ListNothing(sound::EnumerateCallback, void*) {
    return sound::DS_OK;
}
sound::Result OpenNothing(const sound::Guid*, std::shared_ptr<sound::Mixer>,
                          std::unique_ptr<sound::Output>*) {
    return sound::DSERR_NODRIVER;
}
const sound::OutputDriver BrokenOutput = {"broken", ListNothing, OpenNothing};

void ExpectFatal(MainDialogFixture& f, const char* text) {
    ASSERT_EQ(f.sim.messageBoxes().size(), 1u);
    const sim::ShownBox& box = f.sim.messageBoxes()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, static_cast<unsigned>(ui::IconError));
    EXPECT_TRUE(box.owned);
    EXPECT_TRUE(f.dialog.quitPosted());
    EXPECT_EQ(f.dialog.quitCode(), -1);
}

TEST(StartUpFailure, NoCodecEndsTheSequenceAtOnce) {
    codec::ScopedDriverTable none{std::span<const codec::CodecDriver* const>()};
    MainDialogFixture f;
    f.start();
    ExpectFatal(f, "No MP3 codecs found");
    EXPECT_EQ(f.dialog.itemCount(IDC_DEVICE), 0);  // nothing after the codec list ran
    EXPECT_TRUE(f.dialog.timers().empty());
    EXPECT_FALSE(f.dialog.isHotKeyRegistered(IDC_PICK_UP));
    // The instance number and the paths were taken before.
    EXPECT_NE(f.sim.debugText().find("Using temporary files:\n"), std::string::npos);
    f.ticks(5);
    EXPECT_EQ(f.dialog.text(IDC_RPM), "RPM");  // no tick ever runs
}

TEST(StartUpFailure, ADeviceThatCannotBeOpened) {
    sound::OverrideNextOutput(&BrokenOutput);
    MainDialogFixture f;
    f.start();
    sound::OverrideNextOutput(nullptr);
    ExpectFatal(f, "Cannot init DirectSound");
    EXPECT_GT(f.dialog.itemCount(IDC_DEVICE), 0);
    EXPECT_TRUE(f.dialog.timers().empty());
    EXPECT_FALSE(f.dialog.isHotKeyRegistered(IDC_PICK_UP));
}

TEST(DeviceChoice, ADeviceThatIsGoneEndsTheProgram) {
    MainDialogFixture f;
    f.start();
    // A card that was listed and has since been unplugged.
    const int position = f.dialog.addString(IDC_DEVICE, "USB card");
    f.dialog.setItemData(IDC_DEVICE, position,
                         reinterpret_cast<std::uintptr_t>(new SoundDeviceGuid{1, 2, 3}));
    f.sim.select(IDC_DEVICE, position);
    ExpectFatal(f, "Cannot init DirectSound");
    EXPECT_FALSE(f.deck.needleLifted);
    // The program ends here; its cleanup still frees the list's copies.
    FreeDeviceListData(f.dialog, IDC_DEVICE);
}

}  // namespace
