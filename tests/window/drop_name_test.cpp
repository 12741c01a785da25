// A dropped file whose name is not valid UTF-8 loads from its bytes, as it does from the command
// line (the window hands the drop's bytes on unchanged).
#include <gtest/gtest.h>

#include <string>

#include "kit/MainDialogFixture.h"

namespace {

using testing_rezo77::MainDialogFixture;

TEST(Drop, ANameThatIsNotUtf8LoadsFromItsBytes) {
    for (const std::string name : {"caf\xE9 noir.mp3", "\xFF\xFE.mp3", "caf\xC3\xA9.mp3"}) {
        MainDialogFixture f;
        f.startActive();
        f.sim.dropFiles({f.demoTrack(name)});
        EXPECT_TRUE(f.sim.messageBoxes().empty()) << name;
        EXPECT_NEAR(deckPlayer.lengthSeconds(), 32.0, 0.1) << name;
        EXPECT_FALSE(f.dialog.control(IDC_DEVICE).enabled) << name;
    }
}

}  // namespace
