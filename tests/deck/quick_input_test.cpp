// Input the tick polls that is shorter than a tick: a click or a key tap between two ticks acts
// at the next one, once. And modifiers held since before the window had the focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "deck/Needle.h"
#include "deck/Platter.h"
#include "deck/TapTempo.h"
#include "kit/MainDialogFixture.h"
#include "record/DeckGeometry.h"

namespace {

using testing_rezo77::MainDialogFixture;

// A 20-second track, stopped half way, the cue at a quarter.
struct QuickFixture : MainDialogFixture {
    QuickFixture() {
        startActive();
        openTrack(20);
        deck.deckGeometry = ComputeDeckGeometry(460);
        ticks(1);
        deckPlayer.setPosition(0.5f);
        deck.platter.cuePoint = 0.25f;
        dialog.setText(IDC_BPM, "");
    }
    // Ctrl (or none) with a letter, down and up at once.
    void tap(int vk, bool ctrl = false) {
        if (ctrl) sim.keyDown(ui::VkControl);
        sim.keyDown(vk);
        sim.keyUp(vk);
        if (ctrl) sim.keyUp(ui::VkControl);
    }
};

TEST(QuickInput, AClickOrTapBetweenTwoTicksActsAtTheNextOnce) {
    struct Case {
        const char* name;
        std::function<void(QuickFixture&)> input;
        std::function<bool(const QuickFixture&)> acted;
    };
    const auto motorOn = [](const QuickFixture& f) { return f.deck.platter.motorOn; };
    const auto cueAtPlay = [](const QuickFixture& f) {
        return std::abs(f.deck.platter.cuePoint - 0.5f) < 1e-3f;
    };
    const auto atCue = [](const QuickFixture&) {
        return std::abs(deckPlayer.position() - 0.25) < 1e-3;
    };
    const Case cases[] = {
        {"Start clicked", [](QuickFixture& f) { f.sim.click(IDC_START); }, motorOn},
        {"Space tapped", [](QuickFixture& f) { f.tap(ui::VkSpace); }, motorOn},
        {"Set Cue clicked", [](QuickFixture& f) { f.sim.click(IDC_SET_CUE); }, cueAtPlay},
        {"Ctrl+S tapped", [](QuickFixture& f) { f.tap('S', true); }, cueAtPlay},
        {"Cue clicked", [](QuickFixture& f) { f.sim.click(IDC_CUE); }, atCue},
        {"Ctrl+C tapped", [](QuickFixture& f) { f.tap('C', true); }, atCue},
        {"Beat clicked", [](QuickFixture& f) { f.sim.click(IDC_BEAT); },
         [](const QuickFixture& f) { return f.deck.tapTempo.tapCount == 1.0f; }},
        {"Tab tapped", [](QuickFixture& f) { f.tap(ui::VkTab); },
         [](const QuickFixture& f) { return f.deck.tapTempo.tapCount == 1.0f; }},
        {"needle dropped by a click",
         [](QuickFixture& f) {
             f.sim.click(IDC_PICK_UP);
             f.sim.mouseDown(IDC_PLATTER, {230, 230 - 200});  // radius 200
             f.sim.mouseUp();
         },
         [](const QuickFixture& f) {
             return !f.deck.needleLifted &&
                    std::abs(deckPlayer.position() - (1.0 - 101.0 / 123.0)) < 0.01;
         }},
    };
    for (const Case& c : cases) {
        QuickFixture f;
        if (c.acted(f)) {
            ADD_FAILURE() << c.name << ": already so before the input";
            continue;
        }
        c.input(f);
        f.ticks(1);
        EXPECT_TRUE(c.acted(f)) << c.name;
        f.ticks(3);  // once: a toggle stays toggled, a tap is one tap
        EXPECT_TRUE(c.acted(f)) << c.name << " (later)";
    }
}

TEST(QuickInput, AClickOnTheRecordHoldsItForOneTick) {
    QuickFixture f;
    f.sim.click(IDC_START);
    f.ticks(3);
    ASSERT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
    f.sim.mouseDown(IDC_PLATTER, {230, 230 - 160});
    f.sim.mouseUp();
    f.ticks(1);
    EXPECT_TRUE(f.deck.platter.handOnPlatter);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);  // a still hand
    f.ticks(1);
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    EXPECT_FLOAT_EQ(f.deck.platter.platterRpm, 45.0f);
}

// Shift pressed before the window became active (or while another one is): the window saw no
// key event for it, the window system holds it.
TEST(QuickInput, ShiftHeldSinceBeforeTheActivationCounts) {
    struct Case {
        const char* name;
        bool shift;
        bool active;
        std::function<void(QuickFixture&)> setCue;
        float cue;
    };
    const auto click = [](QuickFixture& f) { f.sim.click(IDC_SET_CUE); };
    const auto keys = [](QuickFixture& f) { f.tap('S', true); };
    const Case cases[] = {
        {"Shift + Set Cue", true, true, click, 0.0f},
        {"Set Cue", false, true, click, 0.5f},
        {"Shift + Ctrl+S", true, true, keys, 0.0f},
        {"Shift + Set Cue, another window active", true, false, click, 0.0f},
    };
    for (const Case& c : cases) {
        QuickFixture f;
        f.sim.deactivate();
        f.sim.holdModifiers(c.shift ? unsigned{ui::ModShift} : 0u);
        if (c.active) f.sim.activate();
        c.setCue(f);
        f.ticks(1);
        EXPECT_NEAR(f.deck.platter.cuePoint, c.cue, 1e-3f) << c.name;
    }
    // Shift + Beat starts a new series.
    QuickFixture f;
    for (int i = 0; i < 3; ++i) {
        f.sim.click(IDC_BEAT);
        f.ticks(15);
    }
    EXPECT_EQ(f.deck.tapTempo.tapCount, 2.0f);  // the first tap after start begins a series anew
    f.sim.deactivate();
    f.sim.holdModifiers(ui::ModShift);
    f.sim.activate();
    f.sim.click(IDC_BEAT);
    f.ticks(1);
    EXPECT_EQ(f.deck.tapTempo.tapCount, 1.0f);
    EXPECT_EQ(f.dialog.text(IDC_BPM), "0.0 bpm ");
}

}  // namespace
