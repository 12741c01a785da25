// The choices of a run given at start (--device, --decoder, --channels, --buffer,
// --jack-connect) or remembered from the last one: what a text names, what the start-up
// selects, and which texts are usage errors.
#include <gtest/gtest.h>

#include "kit/MainDialogFixture.h"
#include "main/ChoiceOptions.h"
#include "window/StartChoices.h"
#include "platform/sound/OutputChoice.h"

// The tables below name only the texts a case gives; the rest are empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using testing_rezo77::MainDialogFixture;

// Puts the process-wide choices back as the program starts with them.
struct ChoicesReset {
    // The destructor resets the process-wide start choices, buffer size and JACK connection even
    // when an expectation fails, so later tests start from the defaults.
    ~ChoicesReset() {
        startChoices = StartChoices{};
        sound::ChooseBufferFrames(sound::DefaultBufferFrames);
        sound::ChooseJackConnection(sound::JackConnection{});
    }
};

TEST(StartChoices, ATextNamesTheEntryItSpellsElseStartsElseHolds) {
    const std::vector<std::string> names = {"Default output", "JACK (default server)",
                                            "Jackal speakers", "USB Audio"};
    struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"usb audio", "USB Audio"},         // the whole name, case aside
        {"JACK", "JACK (default server)"},  // the first that starts with it
        {"jackal", "Jackal speakers"},
        {"server", "JACK (default server)"},  // the first that holds it
        {"output", "Default output"},
        {"HDMI", ""},  // none
        {"", ""},
    };
    // Matching goes in order: the whole name ignoring case, then the first name that starts with
    // the text, then the first that contains it. An empty text matches nothing.
    for (const auto& c : cases) EXPECT_EQ(MatchChoice(names, c.text), c.named) << c.text;
}

TEST(StartChoices, TheStartUpSelectsTheChosenDecoderAndChannels) {
    ChoicesReset reset;
    const std::vector<std::string> decoders = DecoderChoices();
    ASSERT_GE(decoders.size(), 2u);
    struct {
        StartChoices chosen;
        bool stereo, left, right;
    } cases[] = {
        {{"", decoders[0], "Left"}, false, true, false},
        {{"Default output", decoders[1], "Right"}, false, false, true},
        {{"", decoders[0], "Stereo"}, true, false, false},
    };
    for (const auto& c : cases) {
        // The choices must be set before the fixture is built, since start-up reads them. An empty
        // device or "Default output" both end on the default device, and exactly one channel radio
        // ends up checked.
        startChoices = c.chosen;
        MainDialogFixture f;
        f.start();
        ui::Dialog& d = f.dialog;
        EXPECT_EQ(WindowChoices(d).decoder, c.chosen.decoder);
        EXPECT_EQ(d.isChecked(IDC_STEREO), c.stereo);
        EXPECT_EQ(d.isChecked(IDC_LEFT), c.left);
        EXPECT_EQ(d.isChecked(IDC_RIGHT), c.right);
        EXPECT_EQ(WindowChoices(d).device, "Default output");
        EXPECT_FALSE(d.quitPosted());
    }
}

TEST(StartChoices, WithoutChoicesTheWindowKeepsItsDefaults) {
    ChoicesReset reset;
    MainDialogFixture f;
    f.start();
    const StartChoices now = WindowChoices(f.dialog);
    EXPECT_EQ(now.channels, "Stereo");
    EXPECT_EQ(now.device, "Default output");
    // With no choices the window selects the last codec entry, which is the last entry in the
    // sorted list.
    EXPECT_EQ(now.decoder, f.dialog.control(IDC_CODEC).items.back().text);
}

// Given texts must each match, or TakeChoices fails and writes to stderr. Remembered texts that do
// not match are skipped silently, and a given buffer overrides a remembered one, so 128 wins over
// 512.
TEST(ChoiceOptions, GivenTextsMustMatchRememberedOnesMayNot) {
    ChoicesReset reset;
    const std::string mpg123 = MatchChoice(DecoderChoices(), "mpg123");
    ASSERT_FALSE(mpg123.empty());
    struct {
        ChoiceTexts given, remembered;
        bool ok;
        std::string decoder, channels;
        std::uint32_t buffer;
    } cases[] = {
        {{}, {}, true, "", "", 256},
        {{"", "mpg123", "left"}, {}, true, mpg123, "Left", 256},
        {{}, {"", "mpg123", "right", "512"}, true, mpg123, "Right", 512},
        {{"", "", "", "128"}, {"", "", "", "512"}, true, "", "", 128},
        {{}, {"", "no such decoder", "sideways", "768"}, true, "", "", 256},  // passed over
        {{"", "", "", "", "system:playback_1,system:playback_2"}, {}, true, "", "", 256},
        {{"", "", "", "", "none"}, {}, true, "", "", 256},
        {{"", "no such decoder"}, {}, false, "", "", 256},
        {{"no such output"}, {}, false, "", "", 256},
        {{"", "", "sideways"}, {}, false, "", "", 256},
        {{"", "", "", "768"}, {}, false, "", "", 256},  // not a power of two
        {{"", "", "", "32"}, {}, false, "", "", 256},
        {{"", "", "", "16384"}, {}, false, "", "", 256},
        {{"", "", "", "256 "}, {}, false, "", "", 256},
        {{"", "", "", "", "system:playback_1"}, {}, false, "", "", 256},
        {{"", "", "", "", "a,b,c"}, {}, false, "", "", 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.decoder + "|" + c.given.channels + "|" + c.given.buffer + "|" +
                     c.given.jackConnect + "|" + c.remembered.decoder);
        // The state is reset before each case, because TakeChoices writes process-wide state.
        // Cases without a buffer text expect the default of 256.
        startChoices = StartChoices{};
        sound::ChooseBufferFrames(sound::DefaultBufferFrames);
        testing::internal::CaptureStderr();
        const bool ok = TakeChoices(c.given, c.remembered);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok);
        // A case succeeds exactly when nothing was written to stderr.
        EXPECT_EQ(said.empty(), c.ok) << said;
        if (!ok) continue;
        EXPECT_EQ(startChoices.decoder, c.decoder);
        EXPECT_EQ(startChoices.channels, c.channels);
        EXPECT_EQ(sound::ChosenBufferFrames(), c.buffer);
    }
}

TEST(ChoiceOptions, ANameThatMatchesNothingListsTheChoices) {
    ChoicesReset reset;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TakeChoices({"", "", "up"}, {}));
    const std::string said = testing::internal::GetCapturedStderr();
    // The message quotes the option and its text, then lists each channel mode on its own line,
    // indented by two spaces.
    EXPECT_NE(said.find("--channels 'up' matches no channel mode"), std::string::npos) << said;
    for (const char* name : {"\n  Stereo\n", "\n  Left\n", "\n  Right\n"})
        EXPECT_NE(said.find(name), std::string::npos) << said;
}

TEST(ChoiceOptions, AJackConnectionIsNoneOrTwoPorts) {
    struct {
        const char* text;
        bool ok;
        sound::JackConnection::Kind kind;
        const char* left;
        const char* right;
    } cases[] = {
        {"none", true, sound::JackConnection::Kind::None, "", ""},
        {"a:1,b:2", true, sound::JackConnection::Kind::Ports, "a:1", "b:2"},
        {"a:1,", false, {}, "", ""},
        {",b:2", false, {}, "", ""},
        {"a:1", false, {}, "", ""},
        {"", false, {}, "", ""},
    };
    for (const auto& c : cases) {
        sound::JackConnection got;
        // "none" means no connection and two comma-separated names mean two ports. A missing side,
        // a single port or an empty text is refused.
        EXPECT_EQ(sound::ReadJackConnection(c.text, &got), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.left, c.left);
        EXPECT_EQ(got.right, c.right);
    }
}

}  // namespace
