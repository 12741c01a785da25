// The dialog's own handling: mouse capture, the needle buttons, activation and the hot keys,
// dropped files, the lists and the range radios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "kit/MainDialogFixture.h"
#include "window/ControlSetup.h"
#include "window/DeckHotKeys.h"

namespace {

using testing_rezo77::MainDialogFixture;

// Lowers each byte through unsigned char, since std::tolower on a negative char value is
// undefined.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// True when every neighbouring pair is in order after lowering both texts, so {"apple", "Banana"}
// passes and {"b", "A"} fails; a list of zero or one items passes because the loop starts at index
// 1.
bool SortedNoCase(const ui::Control& list) {
    for (std::size_t i = 1; i < list.items.size(); ++i) {
        if (Lower(list.items[i - 1].text) > Lower(list.items[i].text)) return false;
    }
    return true;
}

// The first argument picks the left button and the second says pressed or released. Capture must
// last while either button is down and end only when both are up, with holdCount back at zero.
TEST(MouseCapture, HeldWhileAnyButtonIsDown) {
    MainDialogFixture f;
    f.start();
    ui::Dialog& d = f.dialog;
    d.mouseButton(true, false);  // a release without a press changes nothing
    EXPECT_FALSE(d.hasCapture());
    EXPECT_EQ(MouseCapture::holdCount, 0u);

    // A left press takes the capture and sets the shared leftButtonDown flag.
    d.mouseButton(true, true);
    EXPECT_TRUE(d.hasCapture());
    EXPECT_TRUE(uiState.leftButtonDown);
    // The right press comes while the left is still down, so the left release that follows must
    // not end the capture.
    d.mouseButton(false, true);
    d.mouseButton(true, false);
    EXPECT_TRUE(d.hasCapture());  // the right one is still held
    EXPECT_FALSE(uiState.leftButtonDown);
    d.mouseButton(false, false);
    EXPECT_FALSE(d.hasCapture());
    EXPECT_EQ(MouseCapture::holdCount, 0u);
}

TEST(Needle, PickUpTwiceChangesNothingTheSecondTime) {
    MainDialogFixture f;
    f.startActive();
    ui::Dialog& d = f.dialog;
    f.sim.click(IDC_REPLACE);  // hidden: cannot be clicked
    EXPECT_FALSE(f.deck.needleLifted);

    // Picking up the needle swaps the two buttons, hiding Pick Up and showing Replace.
    f.sim.click(IDC_PICK_UP);
    EXPECT_TRUE(f.deck.needleLifted);
    EXPECT_FALSE(d.control(IDC_PICK_UP).visible);
    EXPECT_TRUE(d.control(IDC_REPLACE).visible);

    // Control is never released in this test, so every later letter arrives as a Ctrl combination.
    f.sim.keyDown(ui::VkControl);
    EXPECT_TRUE(f.sim.keyDown('P'));  // Ctrl+P: Pick Up again
    f.sim.keyUp('P');
    EXPECT_TRUE(f.deck.needleLifted);
    EXPECT_TRUE(d.control(IDC_REPLACE).visible);

    EXPECT_TRUE(f.sim.keyDown('R'));  // Ctrl+R: Replace
    f.sim.keyUp('R');
    EXPECT_FALSE(f.deck.needleLifted);
    EXPECT_TRUE(d.control(IDC_PICK_UP).visible);
    EXPECT_FALSE(d.control(IDC_REPLACE).visible);
    EXPECT_TRUE(f.sim.keyDown('R'));  // with the needle down: nothing
    EXPECT_FALSE(f.deck.needleLifted);
    EXPECT_TRUE(d.control(IDC_PICK_UP).visible);
}

// keyDown returns true while the combination belongs to the dialog's hot keys and false once
// deactivation has released them.
TEST(HotKeys, CtrlQTogglesQuartzLockOnlyWhileActive) {
    MainDialogFixture f;
    f.startActive();
    f.sim.keyDown(ui::VkControl);
    EXPECT_TRUE(f.sim.keyDown('Q'));
    f.sim.keyUp('Q');
    EXPECT_TRUE(f.dialog.isChecked(IDC_QUARTZ_LOCK));
    EXPECT_TRUE(f.sim.keyDown('Q'));
    f.sim.keyUp('Q');
    EXPECT_FALSE(f.dialog.isChecked(IDC_QUARTZ_LOCK));
    for (int toggle : {'J', 'B', 'I'}) {
        EXPECT_TRUE(f.sim.keyDown(toggle));
        f.sim.keyUp(toggle);
    }
    EXPECT_TRUE(f.dialog.isChecked(IDC_JOG));
    EXPECT_TRUE(f.dialog.isChecked(IDC_REVERSE_PLAY));
    EXPECT_TRUE(f.dialog.isChecked(IDC_INVERT_PITCH));

    // Deactivating releases every row of DeckHotKeys, so Ctrl+Q no longer reaches the dialog and
    // the box stays unchecked.
    f.sim.deactivate();
    EXPECT_FALSE(uiState.windowActive);
    for (const DeckHotKey& key : DeckHotKeys) EXPECT_FALSE(f.dialog.isHotKeyRegistered(key.id));
    f.sim.keyDown(ui::VkControl);
    EXPECT_FALSE(f.sim.keyDown('Q'));
    EXPECT_FALSE(f.dialog.isChecked(IDC_QUARTZ_LOCK));

    f.sim.activate();  // switching back reserves them again
    for (const DeckHotKey& key : DeckHotKeys) EXPECT_TRUE(f.dialog.isHotKeyRegistered(key.id));
}

TEST(HotKeys, PolledCombinationsDoNothingWhenTheyArrive) {
    MainDialogFixture f;
    f.startActive();
    // The test compares against the state before the key rather than a fixed value, so it holds
    // whatever the box's default is.
    const bool before = f.dialog.isChecked(IDC_QUARTZ_LOCK);
    EXPECT_TRUE(f.sim.keyDown(ui::VkSpace));  // reserved: no control sees it
    f.sim.keyUp(ui::VkSpace);
    EXPECT_FALSE(f.deck.platter.motorOn);
    EXPECT_EQ(f.dialog.isChecked(IDC_QUARTZ_LOCK), before);
}

// Ctrl+S is taken elsewhere before activation, so activation keeps retrying. After 3000 to 3002 ms
// of simulated time it shows one error box owned by the dialog, and the window still counts as
// active.
TEST(Activation, ARefusedCombinationIsRetriedForThreeSecondsThenReported) {
    MainDialogFixture f;
    f.start();
    f.dialog.reserveElsewhere(ui::ModControl, 'S');  // another program holds Ctrl+S
    const double before = f.sim.nowMs();
    f.sim.activate();
    ASSERT_EQ(f.sim.messageBoxes().size(), 1u);
    const sim::ShownBox& box = f.sim.messageBoxes()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, "Cannot register hotkeys.\nThey may be in use by another application.");
    EXPECT_EQ(box.icon, static_cast<unsigned>(ui::IconError));
    EXPECT_TRUE(box.owned);
    EXPECT_GE(box.atMs - before, 3000.0);
    EXPECT_LE(box.atMs - before, 3002.0);
    EXPECT_TRUE(uiState.windowActive);
    // The rows before the refused one stay reserved; none after it.
    bool reached = false;
    for (const DeckHotKey& key : DeckHotKeys) {
        // The flag turns on at IDC_SET_CUE, the row this test expects to be refused, so that row
        // and every row after it must be unregistered.
        if (key.id == IDC_SET_CUE) reached = true;
        EXPECT_EQ(f.dialog.isHotKeyRegistered(key.id), !reached) << key.id;
    }
}

TEST(Activation, TheRetrySucceedsOnceTheOtherHolderLetsGo) {
    MainDialogFixture f;
    f.start();
    f.dialog.reserveElsewhere(ui::ModControl, 'S');
    // The release is scheduled 500 ms ahead. activate must keep retrying until then, and the clock
    // reading between 500 and 600 ms after it shows the retry noticed the release within 100 ms.
    f.sim.at(f.sim.nowMs() + 500, [&] { f.dialog.releaseElsewhere(ui::ModControl, 'S'); });
    f.sim.activate();
    EXPECT_TRUE(f.sim.messageBoxes().empty());
    for (const DeckHotKey& key : DeckHotKeys) EXPECT_TRUE(f.dialog.isHotKeyRegistered(key.id));
    EXPECT_GE(f.sim.nowMs(), 500.0);
    EXPECT_LT(f.sim.nowMs(), 600.0);
}

TEST(Activation, ARefusalAtStartUpIsSilent) {
    MainDialogFixture f;
    // Modifier 0 reserves plain Space before the dialog starts.
    f.dialog.reserveElsewhere(0, ui::VkSpace);
    // A refusal during start-up shows no box and posts no quit; registration simply stops at the
    // Space row.
    f.start();
    EXPECT_TRUE(f.sim.messageBoxes().empty());
    EXPECT_FALSE(f.dialog.quitPosted());
    EXPECT_TRUE(f.dialog.isHotKeyRegistered(IDC_QUARTZ_LOCK));  // row 6, before Space
    EXPECT_FALSE(f.dialog.isHotKeyRegistered(IDC_START));
}

// The codec list is sorted case-insensitively, the last entry is selected, and every entry carries
// nonzero data.
TEST(Lists, CodecListIsSortedWithTheLastSelected) {
    MainDialogFixture f;
    f.start();
    const ui::Control& list = f.dialog.control(IDC_CODEC);
    ASSERT_FALSE(list.items.empty());
    EXPECT_TRUE(SortedNoCase(list));
    EXPECT_EQ(list.selection, static_cast<int>(list.items.size()) - 1);
    for (const ui::ListItem& item : list.items) EXPECT_NE(item.data, 0u);
}

TEST(Lists, DeviceNotificationsOtherThanAChoiceLeaveTheNeedle) {
    MainDialogFixture f;
    f.start();
    for (int code :
         {ui::NotifyDropDown, ui::NotifyCloseUp, ui::NotifySetFocus, ui::NotifyKillFocus}) {
        // Drop-down, close-up and focus notifications on the device list are not a choice, so none
        // of them may lift the needle.
        f.dialog.userNotify(IDC_DEVICE, code);
    }
    // Choosing the device that is already selected must not lift the needle or quit either.
    f.sim.select(IDC_DEVICE, f.dialog.curSel(IDC_DEVICE));  // reopens the same device
    EXPECT_FALSE(f.deck.needleLifted);
    EXPECT_TRUE(f.dialog.control(IDC_PICK_UP).visible);
    EXPECT_FALSE(f.dialog.quitPosted());
}

TEST(PitchRange, WideningKeepsThePitchAndNarrowingCutsIt) {
    MainDialogFixture f;
    f.start();
    // The 20 range sets the slider's maximum to 20480, which is 20 × 1024.
    f.sim.click(IDC_RANGE_20);
    EXPECT_TRUE(f.dialog.isChecked(IDC_RANGE_20));
    EXPECT_FALSE(f.dialog.isChecked(IDC_RANGE_8));
    EXPECT_EQ(f.dialog.control(IDC_PITCH).rangeMax, 20480);
    f.sim.setSlider(IDC_PITCH, 12 * 1024);
    // Narrowing to 8 clamps the 12 × 1024 position to 8192. Widening back to 20 keeps 8192 rather
    // than restoring 12288.
    f.sim.click(IDC_RANGE_8);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), 8192);
    f.sim.click(IDC_RANGE_20);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), 8192);
    EXPECT_TRUE(f.dialog.isChecked(IDC_STEREO));  // the other group is untouched
}

TEST(ShowProgress, SwapsTheBarAndTheTimeReadouts) {
    MainDialogFixture f;
    f.start();
    // Showing the bar hides all three time readouts; hiding it brings them back.
    ShowProgress(f.dialog, true);
    EXPECT_TRUE(f.dialog.control(IDC_PROGRESS).visible);
    for (int id : {IDC_TIME_ELAPSED, IDC_TIME_REMAINING, IDC_TIME_TOTAL}) {
        EXPECT_FALSE(f.dialog.control(id).visible);
    }
    ShowProgress(f.dialog, false);
    EXPECT_FALSE(f.dialog.control(IDC_PROGRESS).visible);
    EXPECT_TRUE(f.dialog.control(IDC_TIME_TOTAL).visible);
}

TEST(Drop, AFailedLoadLeavesTheChoicesOpen) {
    MainDialogFixture f;
    f.start();
    // Only the first path is built inside the fixture's folder and names a missing file.
    f.sim.dropFiles({f.folder.str() + "/missing.mp3", "/b.mp3", "/c.mp3"});
    // After the load fails, the device, codec and channel controls must still be enabled, and the
    // dialog must not quit.
    for (int id : {IDC_DEVICE, IDC_CODEC, IDC_STEREO, IDC_LEFT, IDC_RIGHT}) {
        EXPECT_TRUE(f.dialog.control(id).enabled) << id;
    }
    EXPECT_FALSE(f.dialog.quitPosted());
}

}  // namespace
