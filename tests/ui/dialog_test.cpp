#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ui::ControlKind;
using ui::Dialog;
using ui::Message;
using ui::MessageKind;

// A small dialog with the shapes that matter: a group of three radios closed by a hidden
// group box, a second group of two, a sorted and an unsorted list, a slider, buttons.
ui::DialogTemplate SmallTemplate() {
    ui::DialogTemplate t;
    t.caption = "T";
    t.width = 100;
    t.height = 100;
    auto add = [&](int id, ControlKind kind, unsigned style, const char* text) {
        t.controls.push_back(ui::ControlSpec{id, kind, style, text, 0, 0, 20, 10});
    };
    add(1, ControlKind::ComboList, ui::StyleSorted, "");
    add(2, ControlKind::ComboList, ui::StyleNone, "");
    add(10, ControlKind::RadioButton, ui::StyleNone, "a");
    add(11, ControlKind::RadioButton, ui::StyleNone, "b");
    add(12, ControlKind::RadioButton, ui::StyleNone, "c");
    add(13, ControlKind::GroupBox, ui::StyleGroup | ui::StyleHidden, "");
    add(20, ControlKind::StaticText, ui::StyleGroup, "x");
    add(21, ControlKind::RadioButton, ui::StyleNone, "8");
    add(22, ControlKind::RadioButton, ui::StyleNone, "20");
    add(23, ControlKind::GroupBox, ui::StyleGroup | ui::StyleHidden, "");
    add(30, ControlKind::Slider, ui::StyleVertical, "");
    add(40, ControlKind::PushButton, ui::StyleNone, "Go");
    add(41, ControlKind::CheckBox, ui::StylePushLike, "Jog");
    return t;
}

struct Recorder {
    std::vector<Message> messages;
    ui::DialogProc proc() {
        return [this](Dialog&, const Message& m) {
            messages.push_back(m);
            return true;
        };
    }
};

TEST(Dialog, SortedListAnswersPositionAndSelectionFollowsItsItem) {
    Dialog d(SmallTemplate());
    EXPECT_EQ(d.addString(1, "gamma"), 0);
    EXPECT_EQ(d.addString(1, "Beta"), 0);
    d.setCurSel(1, 0);  // Beta
    EXPECT_EQ(d.addString(1, "alpha"), 0);
    EXPECT_EQ(d.addString(1, "GAMMA"), 3);  // after its equal
    EXPECT_EQ(d.addString(1, "Delta"), 2);
    EXPECT_EQ(d.curSel(1), 1);
    EXPECT_EQ(d.control(1).items[1].text, "Beta");
    EXPECT_EQ(d.text(1), "Beta");

    EXPECT_EQ(d.addString(2, "b"), 0);
    EXPECT_EQ(d.addString(2, "a"), 1);  // unsorted: appended

    d.setItemData(1, 2, 77);
    EXPECT_EQ(d.itemData(1, 2), 77u);
    EXPECT_EQ(d.itemData(1, 9), 0u);
    d.setCurSel(1, 9);
    EXPECT_EQ(d.curSel(1), -1);
}

TEST(Dialog, SliderClampsPositionAndRange) {
    Dialog d(SmallTemplate());
    d.setSliderRange(30, -20480, 20480);
    d.setSliderPosition(30, 12288);
    EXPECT_EQ(d.sliderPosition(30), 12288);
    d.setSliderRange(30, -8192, 8192);
    EXPECT_EQ(d.sliderPosition(30), 8192);
    d.setSliderPosition(30, -99999);
    EXPECT_EQ(d.sliderPosition(30), -8192);
}

TEST(Dialog, AutomaticRadiosClearOnlyTheirOwnGroup) {
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    d.setChecked(10, true);
    d.setChecked(21, true);
    d.click(12);
    EXPECT_FALSE(d.isChecked(10));
    EXPECT_TRUE(d.isChecked(12));
    EXPECT_TRUE(d.isChecked(21));  // the other group is untouched
    d.click(22);
    EXPECT_FALSE(d.isChecked(21));
    EXPECT_TRUE(d.isChecked(22));
    EXPECT_TRUE(d.isChecked(12));
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1].kind, MessageKind::Command);
    EXPECT_EQ(r.messages[1].id, 22);
    EXPECT_EQ(r.messages[1].code, ui::NotifyClicked);
}

TEST(Dialog, PushButtonIsPushedWhileHeldAndCheckBoxToggles) {
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    d.pressButton(40);
    EXPECT_TRUE(d.isPushed(40));
    EXPECT_TRUE(r.messages.empty());
    d.releaseButton(40, false);  // released away from it: no click
    EXPECT_FALSE(d.isHeld(40));
    EXPECT_TRUE(r.messages.empty());
    d.endPoll();
    EXPECT_FALSE(d.isPushed(40));
    d.click(41);
    EXPECT_TRUE(d.isChecked(41));
    d.click(41);
    EXPECT_FALSE(d.isChecked(41));
    d.enableControl(41, false);
    d.click(41);
    EXPECT_FALSE(d.isChecked(41));
    EXPECT_EQ(r.messages.size(), 2u);
}

TEST(Dialog, HotKeysConsumeTheirCombinationOnlyWhileActive) {
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    EXPECT_TRUE(d.registerHotKey(1041, ui::ModControl, 'Q'));
    EXPECT_FALSE(d.registerHotKey(1099, ui::ModControl, 'Q'));  // already reserved
    d.reserveElsewhere(ui::ModControl, 'S');
    EXPECT_FALSE(d.registerHotKey(1025, ui::ModControl, 'S'));
    d.releaseElsewhere(ui::ModControl, 'S');
    EXPECT_TRUE(d.registerHotKey(1025, ui::ModControl, 'S'));

    EXPECT_FALSE(d.keyDown(ui::VkControl));  // inactive: the window sees nothing
    EXPECT_FALSE(d.isKeyDown(ui::VkControl));

    d.activate(true);
    r.messages.clear();
    EXPECT_FALSE(d.keyDown(ui::VkControl));
    EXPECT_TRUE(d.keyDown('Q'));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MessageKind::HotKey);
    EXPECT_EQ(r.messages[0].id, 1041);
    EXPECT_TRUE(d.isKeyDown('Q'));  // the key still counts as down for polling
    d.keyUp('Q');
    d.keyDown(ui::VkShift);
    EXPECT_FALSE(d.keyDown('Q'));  // Ctrl+Shift+Q is another combination

    d.activate(false);
    EXPECT_FALSE(d.isKeyDown(ui::VkControl));
    EXPECT_FALSE(d.isKeyDown(ui::VkShift));
    EXPECT_TRUE(d.unregisterHotKey(1041));
    EXPECT_FALSE(d.unregisterHotKey(1041));
}

// Keys and push buttons are polled once a tick. What went down since the last poll is down
// at the next one, once; what is held is down at every poll. Each script is a string of
// d (goes down), u (comes up) and p (a poll: the timer message reads the state).
TEST(Dialog, WhatWentDownSinceThePollCountsAtItOnce) {
    struct Input {
        const char* name;
        void (*down)(Dialog&);
        void (*up)(Dialog&);
        bool (*read)(const Dialog&);
    };
    const Input inputs[] = {
        {"Space", [](Dialog& d) { d.keyDown(ui::VkSpace); },
         [](Dialog& d) { d.keyUp(ui::VkSpace); },
         [](const Dialog& d) { return d.isKeyDown(ui::VkSpace); }},
        {"push button", [](Dialog& d) { d.pressButton(40); },
         [](Dialog& d) { d.releaseButton(40); }, [](const Dialog& d) { return d.isPushed(40); }},
    };
    struct Case {
        const char* script;
        std::vector<bool> polls;  // what each poll read
    };
    const Case cases[] = {
        {"dup", {true}},                 // a tap shorter than a tick
        {"dupp", {true, false}},         // ... counts once
        {"dudup", {true}},               // two taps within one tick are one press
        {"dppup", {true, true, false}},  // held: down at every poll, up once let go
        {"pdpup", {false, true, false}},
        {"dpudpup", {true, true, false}},  // let go and pressed again between two polls
    };
    for (const Input& in : inputs) {
        for (const Case& c : cases) {
            Dialog d(SmallTemplate());
            std::vector<bool> read;
            d.setProc([&](Dialog& dd, const Message& m) {
                if (m.kind == MessageKind::Timer) read.push_back(in.read(dd));
                return true;
            });
            d.activate(true);
            d.setTimer(0, 33);
            for (const char* step = c.script; *step != 0; ++step) {
                if (*step == 'd') in.down(d);
                if (*step == 'u') in.up(d);
                if (*step == 'p') d.fireTimer(0);
            }
            EXPECT_EQ(read, c.polls) << in.name << " " << c.script;
        }
    }
}

// Ctrl+C tapped while a poll falls between Ctrl going down and C going down: the next poll
// sees the whole combination, once.
TEST(Dialog, ACombinationTappedAcrossAPollIsSeenWhole) {
    Dialog d(SmallTemplate());
    std::vector<bool> read;
    d.setProc([&](Dialog& dd, const Message& m) {
        if (m.kind == MessageKind::Timer) {
            read.push_back(dd.isKeyDown(ui::VkControl) && dd.isKeyDown('C'));
        }
        return true;
    });
    d.activate(true);
    d.setTimer(0, 33);
    d.keyDown(ui::VkControl);
    d.fireTimer(0);
    d.keyDown('C');
    d.keyUp('C');
    d.keyUp(ui::VkControl);
    d.fireTimer(0);
    d.fireTimer(0);
    EXPECT_EQ(read, (std::vector<bool>{false, true, false}));
}

TEST(Dialog, KeysAndTheirLatchesCountAsUpOnceTheFocusGoes) {
    Dialog d(SmallTemplate());
    d.activate(true);
    d.keyDown(ui::VkSpace);
    d.keyDown('S');
    d.keyUp('S');
    d.activate(false);
    EXPECT_FALSE(d.isKeyDown(ui::VkSpace));
    EXPECT_FALSE(d.isKeyDown('S'));
}

// A button the mouse holds comes up while the pointer is off it and goes down again on its
// return; only a release over it clicks.
TEST(Dialog, AHeldButtonFollowsThePointerOnAndOffIt) {
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    d.pressButton(40);
    d.endPoll();
    struct Step {
        bool over;
        bool pushed;
    };
    for (const Step& s :
         {Step{false, false}, Step{false, false}, Step{true, true}, Step{false, false}}) {
        d.moveOverHeldButton(40, s.over);
        d.endPoll();
        EXPECT_EQ(d.isPushed(40), s.pushed);
        EXPECT_TRUE(d.isHeld(40));
    }
    d.releaseButton(40, false);
    EXPECT_TRUE(r.messages.empty());
    d.moveOverHeldButton(40, true);  // no longer held: nothing
    EXPECT_FALSE(d.isPushed(40));
    // Pressed, dragged off and back, released over it: one click.
    d.pressButton(40);
    d.moveOverHeldButton(40, false);
    d.moveOverHeldButton(40, true);
    d.releaseButton(40, true);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MessageKind::Command);
    // A button hidden while held lets go, and its press is void.
    d.pressButton(40);
    d.showControl(40, false);
    EXPECT_FALSE(d.isPushed(40));
    EXPECT_FALSE(d.isHeld(40));
}

// Shift, Ctrl and Alt as the window system holds them, pressed before the window had the
// focus: they count for polling and for the reserved combinations.
TEST(Dialog, ModifiersComeFromTheWindowSystemToo) {
    struct Modifiers : ui::FrontEnd {
        unsigned held = 0;
        int asked = 0;
        void messageBox(const std::string&, const std::string&, unsigned, bool) override {}
        ui::Point cursorInControl(int) override { return {}; }
        std::optional<unsigned> modifierKeys() override {
            ++asked;
            return held;
        }
    } frontEnd;
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    d.setFrontEnd(&frontEnd);
    ASSERT_TRUE(d.registerHotKey(1041, ui::ModControl, 'Q'));

    frontEnd.held = ui::ModShift;
    EXPECT_TRUE(d.isKeyDown(ui::VkShift));  // also while the window is not active
    EXPECT_FALSE(d.isKeyDown(ui::VkControl));
    frontEnd.held = ui::ModControl;
    d.activate(true);
    EXPECT_TRUE(d.isKeyDown(ui::VkControl));
    EXPECT_FALSE(d.isKeyDown(ui::VkShift));
    EXPECT_TRUE(d.keyDown('Q'));  // Ctrl+Q, with Ctrl pressed before the activation
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[1].id, 1041);
    frontEnd.held = ui::ModAlt;
    EXPECT_TRUE(d.isKeyDown(ui::VkMenu));
    frontEnd.held = 0;
    EXPECT_FALSE(d.isKeyDown(ui::VkMenu));

    // Within one poll the window system is asked once.
    d.setProc([](Dialog& dd, const Message&) {
        for (int i = 0; i < 4; ++i) dd.isKeyDown(ui::VkShift);
        return true;
    });
    d.setTimer(0, 33);
    frontEnd.asked = 0;
    d.fireTimer(0);
    EXPECT_EQ(frontEnd.asked, 1);
}

TEST(Dialog, TimersFireOnlyWhileSet) {
    Dialog d(SmallTemplate());
    Recorder r;
    d.setProc(r.proc());
    d.fireTimer(0);
    EXPECT_TRUE(r.messages.empty());
    d.setTimer(0, 33);
    d.fireTimer(0);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MessageKind::Timer);
    d.killTimer(0);
    d.fireTimer(0);
    EXPECT_EQ(r.messages.size(), 1u);
}

TEST(Dialog, QuitKeepsTheFirstCode) {
    Dialog d(SmallTemplate());
    d.postQuit(-1);
    d.postQuit(0);
    EXPECT_TRUE(d.quitPosted());
    EXPECT_EQ(d.quitCode(), -1);
}

}  // namespace
