// --learn-controller: the binding that a press, a wheel's turn or a fader's travel stands for.
#include <gtest/gtest.h>

#include "controller/ControllerLearning.h"

namespace {

// Builds a three-byte message of length 3. The status byte's low nibble is the channel less one,
// so 0xb2 reads as channel 3 and 0x93 as channel 4.
midi::MidiMessage M(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return {{a, b, c}, 3};
}

// A wheel turned by `counts` in steps of `step`, each encoded as the wheel does.
HeardMessages Turn(int counts, int step, bool offset64, std::uint8_t status = 0xb0,
                   std::uint8_t number = 0x21) {
    HeardMessages heard;
    const int sign = counts < 0 ? -1 : 1;
    // The loop walks the size of the turn down by step, so the last message carries what is left.
    // For example, Turn(360, 7, true) sends 51 messages of 7 and one of 3, summing to 360.
    for (int left = counts * sign; left > 0; left -= step) {
        const int n = std::min(left, step) * sign;
        // Offset-64 puts zero motion at 64, so +7 is 71 and -7 is 57. Two's complement keeps
        // positive counts as they are and wraps negative ones, so -20 is 108.
        const int value = offset64 ? 64 + n : (n < 0 ? 128 + n : n);
        heard.push_back(M(status, number, static_cast<std::uint8_t>(value)));
    }
    return heard;
}

// Each case sends exactly one whole turn, so the expected ticks per turn is the signed total of
// the counts sent. A wheel counting down gives -600 or -1024.
TEST(LearnWheel, FindsTheEncodingAndTheCountsPerTurn) {
    struct Case {
        HeardMessages heard;
        MidiMessageKind kind;
        int ticks;
        int channel;
    };
    const Case cases[] = {
        {Turn(360, 7, true), MidiMessageKind::CcRel64, 360, 1},
        {Turn(128, 3, false, 0xb2), MidiMessageKind::CcRel2c, 128, 3},
        // A wheel that counts clockwise motion downwards.
        {Turn(-600, 20, false), MidiMessageKind::CcRel2c, -600, 1},
        {Turn(-1024, 30, true), MidiMessageKind::CcRel64, -1024, 1},
    };
    for (const Case& c : cases) {
        HeardMessages heard = c.heard;
        // A stray press in the middle belongs to no wheel.
        heard.insert(heard.begin() + 2, M(0x90, 0x36, 0x7f));
        const auto b = LearnWheel(heard);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->action, ControllerAction::JogTurn);
        EXPECT_EQ(b->message, c.kind);
        EXPECT_EQ(b->ticksPerTurn, c.ticks);
        EXPECT_EQ(b->channel, c.channel);
        EXPECT_EQ(b->number, 0x21);
    }
    // Nothing heard, only a note, or a single offset-64 count of 64, which is no motion, learns no
    // wheel.
    EXPECT_FALSE(LearnWheel({}).has_value());
    EXPECT_FALSE(LearnWheel({M(0x90, 1, 127)}).has_value());
    EXPECT_FALSE(LearnWheel({M(0xb0, 0x21, 64)}).has_value()) << "no motion";
}

TEST(LearnButton, TakesTheFirstPressButNotTheWheel) {
    const ControllerBinding wheel = *LearnWheel(Turn(360, 7, true));
    // Before the note-on on 0x93 come the bound wheel's count, a note-off, a note-on at velocity 0
    // and a controller at 0x20, which is below 64. None of them is a press, so the expected
    // binding is note 0x0b on channel 4, not the later controller 0x06.
    const HeardMessages heard = {M(0xb0, 0x21, 0x41), M(0x80, 0x10, 0x00), M(0x90, 0x11, 0x00),
                                 M(0xb0, 0x05, 0x20), M(0x93, 0x0b, 0x64), M(0xb0, 0x06, 0x7f)};
    auto b = LearnButton(heard, ControllerAction::Start, {wheel});
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::Note);
    EXPECT_EQ(b->channel, 4);
    EXPECT_EQ(b->number, 0x0b);
    EXPECT_EQ(b->action, ControllerAction::Start);
    // A controller at 0x40, exactly 64, already counts as a press.
    b = LearnButton({M(0xb0, 0x06, 0x40)}, ControllerAction::Cue);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::Cc);
    EXPECT_FALSE(LearnButton({M(0x80, 0x10, 0x7f)}, ControllerAction::Cue).has_value());
    // A hand on the wheel that moves it a little: the touch is the note, not the count.
    b = LearnButton({M(0xb0, 0x21, 0x41), M(0x90, 0x36, 0x7f)}, ControllerAction::JogTouch);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::Note);
    EXPECT_EQ(b->number, 0x36);
}

TEST(LearnFader, PitchBendFourteenBitPairsAndPlainControllers) {
    // 0xe1 is pitch bend on channel 2. Its data bytes are LSB then MSB, so 0x00 0x40 is the
    // centre.
    auto b = LearnFader({M(0xe1, 0x00, 0x40), M(0xe1, 0x7f, 0x7f)}, ControllerAction::Pitch);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::PitchBend);
    EXPECT_EQ(b->channel, 2);

    // Controller 0x29 is 0x09 plus 0x20, the LSB partner of a 14-bit pair, so these messages learn
    // cc14 on the MSB number 0x09.
    b = LearnFader(
        {M(0xb0, 0x09, 0x10), M(0xb0, 0x29, 0x00), M(0xb0, 0x09, 0x11), M(0xb0, 0x29, 0x7f)},
        ControllerAction::FinePitch);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::Cc14);
    EXPECT_EQ(b->number, 0x09);
    EXPECT_EQ(b->action, ControllerAction::FinePitch);

    // 0x0d moves first and most, and its partner 0x2d never arrives, so a plain cc on 0x0d is
    // learnt.
    b = LearnFader({M(0xb0, 0x0d, 0x10), M(0xb0, 0x0d, 0x11), M(0xb0, 0x0e, 0x11)},
                   ControllerAction::Pitch);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->message, MidiMessageKind::Cc);
    EXPECT_EQ(b->number, 0x0d);

    // The pitch fader already learnt is not the fine one.
    const ControllerBinding pitch = *b;
    // Only the controller already bound to pitch moves, so fine_pitch learns nothing.
    EXPECT_FALSE(
        LearnFader({M(0xb0, 0x0d, 0x12)}, ControllerAction::FinePitch, {pitch}).has_value());
}

}  // namespace

namespace {

// A learnt button, note or controller alike, gets its own number as its light, while jog_touch
// keeps -1, meaning no light.
TEST(LearnButton, GivesAButtonItsLightWhereItAnsweredButNotTheTouchSensor) {
    struct Case {
        HeardMessages heard;
        ControllerAction action;
        int light;
    };
    const Case cases[] = {
        {{M(0x90, 0x0b, 0x7f)}, ControllerAction::Start, 0x0b},
        {{M(0xb2, 0x40, 0x7f)}, ControllerAction::QuartzToggle, 0x40},
        {{M(0x90, 0x36, 0x7f)}, ControllerAction::JogTouch, -1},
    };
    for (const Case& c : cases) {
        const auto b = LearnButton(c.heard, c.action);
        ASSERT_TRUE(b.has_value()) << ControllerActionName(c.action);
        EXPECT_EQ(b->light, c.light) << ControllerActionName(c.action);
        // And the line written for it reads back.
        EXPECT_TRUE(ParseControllerMap(ControllerBindingLine(*b)).ok) << ControllerBindingLine(*b);
    }
}

// The wheel is bound too, so its count must not be found as a press. Only a note-on with velocity,
// or a controller at 64 or more, matching a bound button's kind, channel and number, is found.
TEST(BoundPress, FindsAPressOfAButtonBoundAlready) {
    const ControllerBinding touch = *LearnButton({M(0x90, 0x36, 0x7f)}, ControllerAction::JogTouch);
    const ControllerBinding start = *LearnButton({M(0xb0, 0x10, 0x7f)}, ControllerAction::Start);
    const ControllerBinding wheel = *LearnWheel(Turn(360, 7, true));
    const std::vector<ControllerBinding> bound = {touch, start, wheel};
    struct Case {
        const char* name;
        HeardMessages heard;
        const char* action;  // nullptr: none
    };
    const Case cases[] = {
        {"the touch sensor's note", {M(0x90, 0x36, 0x40)}, "jog_touch"},
        {"a controller at 64 or more", {M(0xb0, 0x10, 0x40)}, "start"},
        {"its release", {M(0x80, 0x36, 0x00), M(0xb0, 0x10, 0x00)}, nullptr},
        {"a note-on without velocity", {M(0x90, 0x36, 0x00)}, nullptr},
        {"another channel", {M(0x91, 0x36, 0x7f)}, nullptr},
        {"the note of a bound controller's number", {M(0x90, 0x10, 0x7f)}, nullptr},
        {"the wheel's count", {M(0xb0, 0x21, 0x41)}, nullptr},
        {"a free button", {M(0x90, 0x11, 0x7f)}, nullptr},
    };
    for (const Case& c : cases) {
        const auto b = BoundPress(c.heard, bound);
        if (c.action == nullptr) {
            EXPECT_FALSE(b.has_value()) << c.name;
        } else {
            ASSERT_TRUE(b.has_value()) << c.name;
            EXPECT_STREQ(ControllerActionName(b->action), c.action) << c.name;
        }
    }
}

// With no inputs, the line names only the virtual port and adds a hint. Otherwise each name is
// quoted, names are joined by commas, and the last is joined to the virtual port with "and".
TEST(ListeningLine, NamesTheInputsAndTheVirtualPort) {
    EXPECT_EQ(ListeningLine({}, "REZO77"),
              "Listening to: the virtual port \"REZO77\" (no controller found yet: plug one in, "
              "or connect it to that port).");
    EXPECT_EQ(ListeningLine({"DJ:out"}, "REZO77"),
              "Listening to: \"DJ:out\" and the virtual port \"REZO77\".");
    EXPECT_EQ(ListeningLine({"A", "B"}, "REZO77"),
              "Listening to: \"A\", \"B\" and the virtual port \"REZO77\".");
}

}  // namespace
