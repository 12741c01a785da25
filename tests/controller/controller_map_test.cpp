// The controller mapping file: what each line binds, and the reasons a bad line is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/ControllerMap.h"

namespace {

TEST(ControllerMap, ReadsBindingsKeysAndThePortFilter) {
    const ControllerMapResult r = ParseControllerMap(
        "# a controller\n"
        "\n"
        "port DJ Control  # the rest of the line\n"
        "jog_touch note 1 0x36\n"
        "jog_turn cc-rel64 2 33 ticks=360\n"
        "jog_turn cc-rel2c 16 0x7F ticks=-128 touch=auto\n"
        "start note 1 0x0b light=0x0b\n"
        "pitch cc14 1 0\n"
        "fine_pitch pitchbend 3 0\n"
        "quartz_toggle cc 1 10\n");
    ASSERT_TRUE(r.ok) << r.errorLine << ": " << r.error;
    EXPECT_EQ(r.map.portFilter, "DJ Control");
    ASSERT_EQ(r.map.bindings.size(), 7u);
    const ControllerBinding& touch = r.map.bindings[0];
    EXPECT_EQ(touch.action, ControllerAction::JogTouch);
    EXPECT_EQ(touch.message, MidiMessageKind::Note);
    EXPECT_EQ(touch.number, 0x36);
    EXPECT_EQ(touch.line, 4);
    const ControllerBinding& turn = r.map.bindings[1];
    EXPECT_EQ(turn.message, MidiMessageKind::CcRel64);
    EXPECT_EQ(turn.channel, 2);
    EXPECT_EQ(turn.number, 33);
    EXPECT_EQ(turn.ticksPerTurn, 360);
    EXPECT_FALSE(turn.autoTouch);
    EXPECT_EQ(r.map.bindings[2].ticksPerTurn, -128);
    EXPECT_TRUE(r.map.bindings[2].autoTouch);
    EXPECT_EQ(r.map.bindings[2].channel, 16);
    EXPECT_EQ(r.map.bindings[3].light, 0x0b);
    EXPECT_EQ(r.map.bindings[4].message, MidiMessageKind::Cc14);
    EXPECT_EQ(r.map.bindings[5].message, MidiMessageKind::PitchBend);
}

TEST(ControllerMap, RefusesBadLinesWithTheirNumberAndWhy) {
    struct Case {
        const char* line;
        const char* why;  // a part of the reason
    };
    const Case cases[] = {
        {"spin note 1 1", "unknown action 'spin'"},
        {"start note 1", "expected ACTION MESSAGE CHANNEL NUMBER"},
        {"start sysex 1 1", "unknown message 'sysex'"},
        {"start note 0 1", "channel must be 1 to 16"},
        {"start note 17 1", "channel must be 1 to 16"},
        {"start note 1 128", "number must be 0 to 127"},
        {"start note 1 0x80", "number must be 0 to 127"},
        {"start note 1 -1", "number must be 0 to 127"},
        {"start note 1 12abc", "number must be 0 to 127"},
        {"start cc-rel64 1 1", "a button takes note or cc"},
        {"pitch note 1 1", "a fader takes cc, cc14 or pitchbend"},
        {"jog_turn cc 1 1 ticks=10", "the wheel takes cc-rel64 or cc-rel2c"},
        {"jog_turn cc-rel64 1 1", "needs ticks=N"},
        {"jog_turn cc-rel64 1 1 ticks=0", "ticks must be"},
        {"jog_turn cc-rel64 1 1 ticks=ten", "ticks must be"},
        {"jog_turn cc-rel64 1 1 ticks=360 touch=maybe", "touch is auto or sensor"},
        {"start note 1 1 ticks=360", "unknown key 'ticks' for start"},
        {"start note 1 1 loud", "expected key=value"},
        {"pitch cc14 1 40", "MSB controller, 0 to 31"},
        {"port", "port takes"},
    };
    for (const Case& c : cases) {
        const ControllerMapResult r =
            ParseControllerMap(std::string("start note 1 1\n# fine so far\n") + c.line + "\n");
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_EQ(r.errorLine, 3) << c.line;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.line << " -> " << r.error;
        EXPECT_TRUE(r.map.bindings.empty()) << c.line;
    }
}

TEST(ControllerMap, ALineWrittenForABindingReadsBackTheSame) {
    const char* lines[] = {
        "jog_turn cc-rel2c 3 0x10 ticks=-600 touch=auto",
        "jog_touch cc 1 0x7f",
        "beat_new_series note 12 0x00 light=5",
        "pitch cc14 1 0x1f",
    };
    for (const char* line : lines) {
        const ControllerMapResult first = ParseControllerMap(line);
        ASSERT_TRUE(first.ok) << line;
        const std::string written = ControllerBindingLine(first.map.bindings[0]);
        EXPECT_EQ(written, line);
    }
}

TEST(ControllerMap, AFileThatCannotBeReadSaysSo) {
    const ControllerMapResult r = ReadControllerMap("/nonexistent/rezo77-map.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorLine, 0);
    EXPECT_EQ(r.error, "cannot read the mapping file");
}

}  // namespace

namespace {

TEST(ControllerMap, TheShippedGenericMappingBindsEveryAction) {
    const ControllerMapResult r =
        ReadControllerMap(std::string(REZO77_SOURCE_DIR) + "/resources/controllers/generic.map");
    ASSERT_TRUE(r.ok) << r.errorLine << ": " << r.error;
    EXPECT_TRUE(r.map.portFilter.empty());
    std::vector<std::string> bound;
    for (const ControllerBinding& b : r.map.bindings)
        bound.push_back(ControllerActionName(b.action));
    for (const char* action :
         {"start", "cue", "set_cue", "set_cue_start", "nudge", "twist", "beat", "beat_new_series",
          "pick_up", "replace", "jog_toggle", "reverse_toggle", "invert_toggle", "quartz_toggle",
          "pitch", "fine_pitch", "jog_touch", "jog_turn"}) {
        EXPECT_NE(std::find(bound.begin(), bound.end(), action), bound.end()) << action;
    }
}

}  // namespace
