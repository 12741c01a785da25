/*
 * Tests drive a dialog through the simulated front end. Template builds a dialog with a picture
 * and a push button. Fixture attaches it to a SimFrontEnd and installs a dialog procedure that
 * adds one log string per message. Each test then steps virtual time, schedules callbacks, or
 * sends mouse input, and compares the log and the sim's records. Timer entries carry the sim's
 * virtual time, so the expected strings also check when each timer fired.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimFrontEnd.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/InstanceLock.h"
#include "platform/ui/MessageBox.h"

namespace {

// The picture (id 5) covers x 10..110 and y 8..108 on screen but carries a 200×200 bitmap. The
// button (id 6) at (200,200) lies wholly outside the picture.
ui::DialogTemplate Template() {
    ui::DialogTemplate t;
    t.caption = "T";
    ui::ControlSpec picture;
    picture.id = 5;
    picture.kind = ui::ControlKind::Picture;
    picture.x = 10;
    picture.y = 8;
    picture.width = 100;
    picture.height = 100;
    picture.bitmapWidth = 200;
    picture.bitmapHeight = 200;
    t.controls.push_back(picture);
    ui::ControlSpec button;
    button.id = 6;
    button.kind = ui::ControlKind::PushButton;
    button.x = 200;
    button.y = 200;
    button.width = 40;
    button.height = 26;
    t.controls.push_back(button);
    return t;
}

struct Fixture {
    ui::Dialog dialog{Template()};
    sim::SimFrontEnd sim;
    std::vector<std::string> log;
    Fixture() {
        sim.attach(dialog);
        // The lambda captures this, so a copied Fixture's dialog would still write to the
        // original's log. Every message adds exactly one entry and is reported as handled.
        dialog.setProc([this](ui::Dialog&, const ui::Message& m) {
            std::string entry;
            switch (m.kind) {
                case ui::MessageKind::Timer:
                    // The virtual time is truncated to whole milliseconds, so "@33" means the
                    // timer fired when the sim read 33 ms.
                    entry = "timer " + std::to_string(m.id) + " @" +
                            std::to_string(static_cast<int>(sim.nowMs()));
                    break;
                case ui::MessageKind::LButtonDown:
                    entry = "ldown";
                    break;
                case ui::MessageKind::LButtonUp:
                    entry = "lup";
                    break;
                case ui::MessageKind::Command:
                    entry = "command " + std::to_string(m.id);
                    break;
                default:
                    entry = "other";
                    break;
            }
            log.push_back(entry);
            return true;
        });
    }
};

TEST(SimFrontEnd, TimersFireInDeadlineOrderOnVirtualTime) {
    Fixture f;
    f.dialog.setTimer(0, 33);
    f.dialog.setTimer(1, 50);
    // A 33 ms period fires at 33, 66 and 99, and a 50 ms period at 50 and 100. Merged by deadline,
    // these give the five entries expected below.
    f.sim.advance(100);
    EXPECT_EQ(f.log, (std::vector<std::string>{"timer 0 @33", "timer 1 @50", "timer 0 @66",
                                               "timer 0 @99", "timer 1 @100"}));
    EXPECT_DOUBLE_EQ(f.sim.nowMs(), 100.0);
    EXPECT_EQ(sys::PerformanceCounter(), 1'000'000);  // 100 ms at 10 MHz
}

TEST(SimFrontEnd, ATimerThatFellBehindFiresOnceThenKeepsItsPeriod) {
    Fixture f;
    f.dialog.setTimer(0, 33);
    // Something that blocks for 200 ms runs as the clock passes 10 ms on its way to 33.
    f.sim.at(10, [&] { f.sim.clock().advanceMs(200); });
    f.sim.advance(300);
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[0], "timer 0 @233");
    EXPECT_EQ(f.log[1], "timer 0 @266");
}

TEST(SimFrontEnd, NoTimerFiresAfterQuit) {
    Fixture f;
    f.dialog.setTimer(0, 33);
    // The quit at 40 falls between the first firing at 33 and the second due at 66, so exactly one
    // entry is expected over the 200 ms.
    f.sim.at(40, [&] { f.dialog.postQuit(0); });
    f.sim.advance(200);
    EXPECT_EQ(f.log, (std::vector<std::string>{"timer 0 @33"}));
}

TEST(SimFrontEnd, MouseOverPictureReachesTheDialogAndButtonsTakeTheirOwn) {
    Fixture f;
    f.sim.mouseDown(5, {30, 40});
    EXPECT_EQ(f.dialog.cursorInControl(5).x, 30);
    EXPECT_EQ(f.dialog.cursorInControl(5).y, 40);
    // The move lands outside the picture's 100×100 area and is still reported unclipped, x = -5,
    // because the press is held.
    f.sim.mouseMove(5, {-5, 300});
    EXPECT_EQ(f.dialog.cursorInControl(5).x, -5);
    f.sim.mouseUp();
    // The button takes its own press: no ldown entry is logged, and releasing it produces a
    // Command with the button's id.
    f.sim.mouseDown(6, {3, 3});
    EXPECT_TRUE(f.dialog.isPushed(6));
    f.sim.mouseUp();
    EXPECT_FALSE(f.dialog.isHeld(6));
    EXPECT_EQ(f.log, (std::vector<std::string>{"ldown", "lup", "command 6"}));
}

TEST(SimFrontEnd, RecordsBoxesDebugAndStandsInForLocksAndClock) {
    Fixture f;
    // The name is shown as held by another process, so taking it reports AlreadyExists, while a
    // name nobody holds is Created.
    f.sim.locks().holdElsewhere("N0");
    EXPECT_EQ(sys::TakeInstanceLock("N0"), sys::LockResult::AlreadyExists);
    EXPECT_EQ(sys::TakeInstanceLock("N1"), sys::LockResult::Created);
    f.sim.advance(5);
    // A box shown by the dialog is recorded as owned, and one shown through the free function as
    // unowned. Both are recorded in call order, stamped with the virtual 5 ms.
    f.dialog.messageBox("Error", "owned", ui::IconError);
    ui::ShowMessageBox("Other", "unowned", ui::IconError);
    sys::OutputDebugText("line\n");
    ASSERT_EQ(f.sim.messageBoxes().size(), 2u);
    EXPECT_TRUE(f.sim.messageBoxes()[0].owned);
    EXPECT_FALSE(f.sim.messageBoxes()[1].owned);
    EXPECT_DOUBLE_EQ(f.sim.messageBoxes()[1].atMs, 5.0);
    EXPECT_EQ(f.sim.debugText(), "line\n");
}

}  // namespace
