// The controller mapping file: what each line binds, and the reasons a bad line is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    // The filter keeps its inner space but not the spaces before the trailing comment.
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
    // Numbers are read as decimal or as 0x hex in either case: 33 here, and 0x7F two lines below
    // in the text.
    EXPECT_EQ(turn.number, 33);
    EXPECT_EQ(turn.ticksPerTurn, 360);
    EXPECT_FALSE(turn.autoTouch);
    // ticks may be negative, and touch=auto sets autoTouch; the wheel before it, without the key,
    // stays false.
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
    // A number must be a whole token, so 12abc and -1 are refused like 128. A cc14 MSB is limited
    // to 0 to 31 because its LSB is the number plus 0x20.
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
        // find only checks that the reason contains the expected part.
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.line << " -> " << r.error;
        EXPECT_TRUE(r.map.bindings.empty()) << c.line;
    }
}

// Each line is already in the writer's own form: decimal channel, ticks and light, two-digit
// lowercase hex numbers, and keys in this order. Any change to that form breaks the exact match.
TEST(ControllerMap, ALineWrittenForABindingReadsBackTheSame) {
    const char* lines[] = {
        "jog_turn cc-rel2c 3 0x10 ticks=-600 touch=auto",
        "jog_touch cc 1 0x7f",
        "beat_new_series note 12 0x00 light=5",
        "pitch cc14 1 0x1f",
    };
    for (const char* line : lines) {
        // A single line without a final newline parses.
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
    EXPECT_EQ(r.error, "cannot read the mapping file: No such file or directory");
}

// What a whole text is refused for: the line (0: the whole file) and why, the line of the
// first where one came before.
TEST(ControllerMap, RefusesWhatIsNoMappingWithTheLineAndWhy) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* why;
    };
    const Case cases[] = {
        {"empty", "", 0, "the mapping file is empty"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 0, "the mapping file is empty"},
        {"comments only", "# nothing yet\n\n", 0, "the mapping binds nothing"},
        {"a port and nothing else", "port DJ\n", 0, "the mapping binds nothing"},
        {"CR-only ends: one binding doubled", "# a\rstart note 1 1\rcue note 1 1\r", 3,
         "note 0x01 on channel 1 is bound already, on line 2 (start)"},
        {"a note twice", "start note 1 0x0b\n#\ncue note 1 11\n", 3,
         "note 0x0b on channel 1 is bound already, on line 1 (start)"},
        {"a controller as button and fader", "nudge cc 2 7\npitch cc 2 7\n", 2,
         "controller 0x07 on channel 2 is bound already, on line 1 (nudge)"},
        {"a cc14 pair's LSB over a button", "jog_toggle cc 1 0x29\npitch cc14 1 0x09\n", 2,
         "controller 0x29 on channel 1 is bound already, on line 1 (jog_toggle)"},
        {"a button over a cc14 pair's LSB", "pitch cc14 1 0x09\nstart cc 1 0x29\n", 2,
         "controller 0x29 on channel 1 is bound already, on line 1 (pitch)"},
        {"the wheel's controller as a button", "jog_turn cc-rel64 1 0x21 ticks=360\nstart cc 1 0x21\n",
         2, "controller 0x21 on channel 1 is bound already, on line 1 (jog_turn)"},
        {"pitch bend twice", "pitch pitchbend 3 0\nfine_pitch pitchbend 3 5\n", 2,
         "pitch bend on channel 3 is bound already, on line 1 (pitch)"},
        {"two port lines", "port DJ\nstart note 1 1\nport Other\n", 3,
         "a second port line (line 1 names the port already)"},
        {"NUL after a number", std::string("start note 1 1 \0\n", 17), 1,
         "byte 0x00 is no part of a mapping line"},
        {"NUL inside a number", std::string("start note 1 1\ncue note 1 1\0" "2\n", 30), 2,
         "byte 0x00 is no part of a mapping line"},
        {"NUL in a comment", std::string("start note 1 1 # \0\n", 19), 1,
         "byte 0x00 is no part of a mapping line"},
        {"an escape byte", "start note 1 1\x1b[0m\n", 1, "byte 0x1b is no part of a mapping line"},
        {"DEL", "start\x7f note 1 1\n", 1, "byte 0x7f is no part of a mapping line"},
    };
    // Duplicates compare message kind, channel and number, so a button and a fader on one
    // controller clash. A cc14 pair also holds number plus 0x20 in either order, 0x09 holding
    // 0x29, and pitch bend holds its whole channel whatever number is written.
    for (const Case& c : cases) {
        // The NUL texts are built with an explicit length, since a plain literal would end at the
        // NUL. "\0" "2" is split so the 2 is not read into an octal escape: 15 + 12 + 1 + 1 + 1
        // gives 30 bytes.
        const ControllerMapResult r = ParseControllerMap(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.errorLine, c.line) << c.name;
        // rfind at position 0 returns 0 only when the error starts with the expected reason.
        EXPECT_EQ(r.error.rfind(c.why, 0), 0u) << c.name << " -> " << r.error;
        EXPECT_TRUE(r.map.bindings.empty()) << c.name;
    }
}

// Line ends of every system, and the byte-order mark an editor may put first.
TEST(ControllerMap, ReadsEveryLineEndAndSkipsAByteOrderMark) {
    // In every case the start binding is the third line, whatever the line ends, and the
    // byte-order mark takes no line of its own.
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "# map\nport DJ\nstart note 1 1\njog_touch note 1 2"},
        {"CR LF", "# map\r\nport DJ\r\nstart note 1 1\r\njog_touch note 1 2\r\n"},
        {"CR only", "# map\rport DJ\rstart note 1 1\rjog_touch note 1 2\r"},
        {"a byte-order mark", "\xEF\xBB\xBF# map\nport DJ\nstart note 1 1\njog_touch note 1 2\n"},
        {"a byte-order mark on a binding", "\xEF\xBB\xBFport DJ\n\nstart note 1 1\njog_touch note 1 2\n"},
    };
    for (const Case& c : cases) {
        const ControllerMapResult r = ParseControllerMap(c.text);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.errorLine << ": " << r.error;
        EXPECT_EQ(r.map.portFilter, "DJ") << c.name;
        ASSERT_EQ(r.map.bindings.size(), 2u) << c.name;
        EXPECT_EQ(r.map.bindings[0].line, 3) << c.name;
        EXPECT_EQ(r.map.bindings[1].number, 2) << c.name;
    }
    // The same number on other channels, or as a note and a controller, are other messages.
    EXPECT_TRUE(ParseControllerMap("start note 1 5\ncue note 2 5\nnudge cc 1 5\n").ok);
}

// Only a regular file is read, without blocking and up to 16 MiB: "FILE: why".
TEST(ControllerMap, ReadsOnlyARegularFileOfAtMostSixteenMebibytes) {
    // The folder name carries the process id, so separate runs get separate folders. It is removed
    // first, so files left from an earlier run do not change the cases.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("rezo77-map-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.map");
    // Opening a FIFO for reading blocks until a writer appears, so this case only finishes if the
    // reader refuses it by its type.
    ASSERT_EQ(::mkfifo((folder / "fifo.map").c_str(), 0600), 0);
    // The link leads to a device that never ends and is refused with the FIFO's reason, so the
    // link's target, not the link, is judged.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.map");
    {
        std::ofstream big(folder / "big.map");
        big << "start note 1 1\n";
    }
    // resize_file pads with zero bytes to one past MaxControllerMapBytes, so the size reason, not
    // the NUL bytes, must be the one reported.
    std::filesystem::resize_file(folder / "big.map", MaxControllerMapBytes + 1);
    {
        std::ofstream fine(folder / "fine.map");
        fine << "start note 1 1\n";
    }
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"folder.map", "a folder, not a mapping file"},
        {"fifo.map", "not a regular file (a FIFO or a device is never read as a mapping file)"},
        {"zero.map", "not a regular file (a FIFO or a device is never read as a mapping file)"},
        {"big.map", "longer than 16 MiB, too long for a mapping file"},
        {"missing.map", "cannot read the mapping file: No such file or directory"},
    };
    for (const Case& c : cases) {
        const ControllerMapResult r = ReadControllerMap((folder / c.file).string());
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.errorLine, 0) << c.file;
        EXPECT_EQ(r.error, c.why) << c.file;
    }
    // The same line as big.map's start reads when the file is regular and within the limit.
    EXPECT_TRUE(ReadControllerMap((folder / "fine.map").string()).ok);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// REZO77_SOURCE_DIR points at the source tree. The shipped mapping must parse, name no port, and
// bind each listed action at least once.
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
