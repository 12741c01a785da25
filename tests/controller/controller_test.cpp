// A DJ controller playing the deck: buttons press the window's own controls (same latching),
// toggles and the needle act as their hot keys, faders move the sliders, and the jog wheel is
// the hand on the record.
#include "controller/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "deck/JogWheel.h"
#include "deck/Needle.h"
#include "kit/MainDialogFixture.h"
#include "record/DeckGeometry.h"

namespace {

using testing_rezo77::MainDialogFixture;

const char* const Map =
    "start note 1 0x0b light=0x0b\n"
    "cue note 1 0x0c light=0x0c\n"
    "set_cue note 1 0x0d\n"
    "set_cue_start note 1 0x0e\n"
    "jog_toggle cc 1 0x10 light=0x10\n"
    "pick_up note 1 0x11\n"
    "replace note 1 0x12\n"
    "beat note 1 0x13\n"
    "beat_new_series note 1 0x14\n"
    "pitch cc 1 0x20\n"
    "fine_pitch pitchbend 1 0\n"
    "jog_touch note 1 0x36\n"
    "jog_turn cc-rel64 1 0x21 ticks=360\n";

// The wheel of the example: 18 counts of 360 per tick of 33 ms is 0.05 turn in
// 33 ms, 90.909 rpm.
constexpr float EighteenCountsRpm = 0.05f * 60000.0f / 33.0f;

// A deck with a 460-pixel record, a minute of track loaded, and a controller on it.
struct ControllerFixture : MainDialogFixture {
    std::unique_ptr<Controller> controller;
    std::vector<std::vector<std::uint8_t>> lights;

    explicit ControllerFixture(const std::string& map = Map) {
        const ControllerMapResult parsed = ParseControllerMap(map);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        controller = std::make_unique<Controller>(dialog, deck, parsed.map);
        controller->setLightSender(
            [this](const std::vector<std::uint8_t>& m) { lights.push_back(m); });
        dialog.setProc(MainDialogProcFor(deck, [this] { controller->afterTick(); }));
        startActive();
        deck.deckGeometry = ComputeDeckGeometry(460);
        openTrack(60.0);
        ticks(1);
    }
    void midi(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        const std::uint8_t bytes[] = {a, b, c};
        controller->receive(bytes, 3, sim.nowMs());
    }
    void tap(std::uint8_t note) {
        midi(0x90, note, 0x7f);
        midi(0x80, note, 0x00);
    }
    void motorOn() {
        tap(0x0b);
        ticks(2);
        ASSERT_TRUE(deck.platter.motorOn);
    }
};

TEST(Controller, ATapShorterThanATickStartsTheMotorOnce) {
    ControllerFixture f;
    f.tap(0x0b);  // down and up before any tick
    f.ticks(1);
    EXPECT_TRUE(f.deck.platter.motorOn);
    EXPECT_FALSE(f.dialog.isPushed(IDC_START)) << "let go once a tick has seen it";
    f.ticks(3);
    EXPECT_TRUE(f.deck.platter.motorOn);
    EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
    // Held over many ticks: one switch, as the button and Space do.
    f.midi(0x90, 0x0b, 0x7f);
    f.ticks(5);
    EXPECT_FALSE(f.deck.platter.motorOn);
    f.midi(0x90, 0x0b, 0x00);  // velocity 0 is a release
    f.ticks(1);
    EXPECT_FALSE(f.dialog.isPushed(IDC_START));
    EXPECT_FALSE(f.deck.platter.motorOn);
}

TEST(Controller, CueButtonsSetAndClearTheCueAndJumpBack) {
    ControllerFixture f;
    f.motorOn();
    f.ticks(30);
    f.tap(0x0d);  // Set Cue
    f.ticks(1);
    const float cue = f.deck.platter.cuePoint;
    EXPECT_GT(cue, 0.01f);
    f.ticks(30);
    f.tap(0x0c);  // Cue
    f.ticks(1);
    EXPECT_NEAR(deckPlayer.position(), cue, 0.002);
    f.tap(0x0e);  // Set Cue at the start: the Set Cue button with Shift
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.cuePoint, 0.0f);
    EXPECT_FALSE(f.dialog.isKeyDown(ui::VkShift)) << "the controller's Shift is let go";
    f.ticks(1);
    f.tap(0x0d);  // Set Cue again sets the play position, not the start
    f.ticks(1);
    EXPECT_GT(f.deck.platter.cuePoint, cue);
}

TEST(Controller, TogglesAndTheNeedleActAsTheirHotKeys) {
    ControllerFixture f;
    f.midi(0xb0, 0x10, 0x7f);
    EXPECT_TRUE(f.dialog.isChecked(IDC_JOG));
    f.midi(0xb0, 0x10, 0x7f);  // the same state again is no new press
    f.midi(0xb0, 0x10, 0x00);
    EXPECT_TRUE(f.dialog.isChecked(IDC_JOG));
    f.midi(0xb0, 0x10, 0x40);  // 64 presses
    EXPECT_FALSE(f.dialog.isChecked(IDC_JOG));

    f.tap(0x11);
    EXPECT_TRUE(f.deck.needleLifted);
    EXPECT_TRUE(f.dialog.control(IDC_REPLACE).visible);
    f.tap(0x11);  // lifted already: nothing
    EXPECT_TRUE(f.deck.needleLifted);
    f.tap(0x12);
    EXPECT_FALSE(f.deck.needleLifted);
    EXPECT_TRUE(f.dialog.control(IDC_PICK_UP).visible);
}

TEST(Controller, BeatTapsAndANewSeries) {
    ControllerFixture f;
    for (int i = 0; i < 4; ++i) {
        f.tap(0x13);
        f.ticks(15);  // 495 ms apart
    }
    EXPECT_EQ(f.dialog.text(IDC_BPM), "121.2 bpm ");
    f.tap(0x14);
    f.ticks(1);
    EXPECT_EQ(f.dialog.text(IDC_BPM), "0.0 bpm ");
}

TEST(Controller, FadersCoverTheSlidersWholeRange) {
    struct Case {
        int value, maxValue, low, high, position;
    };
    const Case cases[] = {
        {127, 127, -8192, 8192, -8192},  // the fader's top is the slider's top
        {0, 127, -8192, 8192, 8192},    {64, 127, -8192, 8192, 0},
        {96, 127, -8192, 8192, -4161},  {16383, 16383, -1024, 1024, -1024},
        {8192, 16383, -1024, 1024, 0},  {0, 16383, -20480, 20480, 20480},
        {1, 127, -20480, 20480, 20160},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaderPosition(c.value, c.maxValue, c.low, c.high), c.position)
            << c.value << "/" << c.maxValue;
    }

    ControllerFixture f;
    f.midi(0xb0, 0x20, 127);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), -8192);
    f.midi(0xb0, 0x20, 0);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), 8192);
    f.midi(0xe0, 0x7f, 0x7f);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_FINE_PITCH), -1024);
    f.midi(0xe0, 0x00, 0x40);
    EXPECT_EQ(f.dialog.sliderPosition(IDC_FINE_PITCH), 0);
    f.midi(0xb1, 0x20, 127);  // another channel: not bound
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), 8192);
    f.motorOn();
    EXPECT_NEAR(f.deck.platter.platterRpm, 48.6f, 1e-4);
}

TEST(Controller, AFourteenBitFaderTakesItsMsbAndLsb) {
    ControllerFixture f("pitch cc14 1 0x07\n");
    f.midi(0xb0, 0x07, 0x60);  // MSB alone: 0x60 << 7 = 12288
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), FaderPosition(12288, 16383, -8192, 8192));
    f.midi(0xb0, 0x27, 0x7f);  // its LSB
    EXPECT_EQ(f.dialog.sliderPosition(IDC_PITCH), FaderPosition(12415, 16383, -8192, 8192));
}

TEST(Controller, ATouchedWheelScratchesAsTheHandDoes) {
    for (int direction : {+1, -1}) {
        ControllerFixture f;
        f.motorOn();
        f.midi(0x90, 0x36, 0x7f);
        f.ticks(1);
        EXPECT_TRUE(f.deck.platter.handOnPlatter);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f) << "held still";
        // 25 ticks of 18 counts: one and a quarter turns, across the top.
        for (int i = 0; i < 25; ++i) {
            f.midi(0xb0, 0x21, static_cast<std::uint8_t>(64 + 18 * direction));
            f.ticks(1);
            EXPECT_NEAR(f.deck.platter.platterRpm, EighteenCountsRpm * direction, 0.01f) << i;
        }
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f) << "the wheel rests";
        f.midi(0x80, 0x36, 0x00);
        f.ticks(1);
        EXPECT_FALSE(f.deck.platter.handOnPlatter);
        EXPECT_EQ(f.deck.platter.platterRpm, 45.0f) << "let go: the motor's speed";
    }
}

TEST(Controller, ATouchedWheelWithJogOnAddsToTheMotor) {
    ControllerFixture f;
    f.motorOn();
    f.midi(0xb0, 0x10, 0x7f);  // Jog
    f.midi(0x90, 0x36, 0x7f);
    f.ticks(1);
    f.midi(0xb0, 0x21, 64 + 18);
    f.ticks(1);
    EXPECT_NEAR(f.deck.platter.platterRpm, 45.0f + EighteenCountsRpm / 60.0f, 0.001f);
}

TEST(Controller, AnUntouchedWheelPushesTheRecordAlong) {
    ControllerFixture f;
    f.midi(0xb0, 0x21, 64 + 18);
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.platterRpm, 0.0f) << "motor off: as the hand with Jog, nothing";
    f.motorOn();
    f.midi(0xb0, 0x21, 64 - 18);
    f.ticks(1);
    EXPECT_NEAR(f.deck.platter.platterRpm, 45.0f - EighteenCountsRpm / 60.0f, 0.001f);
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    f.ticks(1);
    EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
}

TEST(Controller, AWheelWithoutTouchSensingHoldsWhileItTurns) {
    ControllerFixture f("start note 1 0x0b\njog_turn cc-rel2c 1 0x21 ticks=360 touch=auto\n");
    f.motorOn();
    for (int i = 0; i < 5; ++i) {
        f.midi(0xb0, 0x21, 128 - 18);  // -18 in two's complement
        f.ticks(1);
        if (i > 0) {
            EXPECT_NEAR(f.deck.platter.platterRpm, -EighteenCountsRpm, 0.01f) << i;
        }
    }
    EXPECT_TRUE(f.deck.platter.handOnPlatter);
    f.ticks(1);  // 66 ms after the last count: let go
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
}

TEST(Controller, TheMouseAndTheWheelNeverHoldTheRecordTogether) {
    auto at = [](float r, float a) {
        return ui::Point{static_cast<int>(std::lround(230 + r * std::sin(a))),
                         static_cast<int>(std::lround(230 - r * std::cos(a)))};
    };
    {
        // The mouse holds the record still: the wheel's touch and turns are ignored.
        ControllerFixture f;
        f.motorOn();
        f.sim.mouseDown(IDC_PLATTER, at(200, 1.0f));
        f.ticks(1);
        f.midi(0x90, 0x36, 0x7f);
        for (int i = 0; i < 3; ++i) {
            f.midi(0xb0, 0x21, 64 + 18);
            f.ticks(1);
            EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
        }
        // The mouse lets go; the wheel, still touched, takes the record from the next press.
        f.sim.mouseUp();
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
        f.ticks(1);
        EXPECT_TRUE(f.deck.platter.handOnPlatter);
        f.midi(0xb0, 0x21, 64 + 18);
        f.ticks(1);
        EXPECT_NEAR(f.deck.platter.platterRpm, EighteenCountsRpm, 0.01f);
    }
    {
        // The wheel holds the record still: the mouse's press and motion are ignored.
        ControllerFixture f;
        f.motorOn();
        f.midi(0x90, 0x36, 0x7f);
        f.ticks(1);
        f.sim.mouseDown(IDC_PLATTER, at(200, 1.0f));
        f.ticks(1);
        f.sim.mouseMove(IDC_PLATTER, at(200, 1.6f));
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.platterRpm, 0.0f);
        f.midi(0x80, 0x36, 0x00);
        f.sim.mouseUp();
        f.ticks(1);
        EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
    }
}

TEST(Controller, WithTheNeedleLiftedTheWheelNeitherHoldsNorSetsItDown) {
    ControllerFixture f;
    f.motorOn();
    f.tap(0x11);
    f.midi(0x90, 0x36, 0x7f);
    f.ticks(1);
    f.midi(0xb0, 0x21, 64 + 18);
    f.ticks(1);
    EXPECT_TRUE(f.deck.needleLifted);
    EXPECT_FALSE(f.deck.platter.handOnPlatter);
    EXPECT_EQ(f.deck.platter.platterRpm, 45.0f);
}

TEST(Controller, LightsFollowTheMotorTheCueAndTheToggles) {
    ControllerFixture f;  // its first tick has sent every light once
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(f.lights, (std::vector<Bytes>{{0x90, 0x0b, 0}, {0x90, 0x0c, 0}, {0xb0, 0x10, 0}}));
    f.lights.clear();
    f.motorOn();
    EXPECT_EQ(f.lights, (std::vector<Bytes>{{0x90, 0x0b, 127}}));
    f.lights.clear();
    f.ticks(10);
    EXPECT_TRUE(f.lights.empty()) << "only changes are sent";
    f.tap(0x0d);  // Set Cue away from the start
    f.midi(0xb0, 0x10, 0x7f);
    f.ticks(1);
    EXPECT_EQ(f.lights, (std::vector<Bytes>{{0x90, 0x0c, 127}, {0xb0, 0x10, 127}}));
    f.lights.clear();
    f.tap(0x0b);
    f.ticks(1);
    EXPECT_EQ(f.lights, (std::vector<Bytes>{{0x90, 0x0b, 0}}));
}

TEST(Controller, MessagesItDoesNotKnowChangeNothing) {
    ControllerFixture f;
    const std::vector<std::vector<std::uint8_t>> odd = {
        {0x90},       {0xf8, 0x00},       {0xf0, 0x7e, 0x7f},
        {0x0b, 0x7f}, {0xa0, 0x0b, 0x7f}, {0x91, 0x0b, 0x7f},
        {0xc0, 0x0b}, {0x90, 0x8b, 0x7f},
    };
    for (const auto& m : odd) f.controller->receive(m.data(), m.size(), f.sim.nowMs());
    f.ticks(2);
    EXPECT_FALSE(f.deck.platter.motorOn);
    EXPECT_FALSE(f.dialog.isPushed(IDC_START));
    EXPECT_EQ(f.deck.jogWheel.angle, 0.0);
}

}  // namespace
