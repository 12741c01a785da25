/*
 * Checks ParseScript, which turns session-script text into a list of actions, each tagged with the
 * line it came from. One test reads every verb with its arguments. One checks that any bad line
 * fails the whole parse with its line number, a "line N: " error prefix and no actions. One checks
 * the hex byte rules for midi.
 */
#include "session/Script.h"

#include <gtest/gtest.h>

TEST(Script, ReadsEveryActionWithItsLine) {
    const char* text =
        "# a session\n"
        "drop \"/tmp/my song #1.mp3\" /tmp/b.mp3 \"/tmp/say \\\"hi\\\" \\\\o/.mp3\"  # files\n"
        "\n"
        "wait 1.5\n"
        "press start\n"
        "release start\n"
        "click reverse_play\n"
        "slider pitch -8192\n"
        "select codec mpg123 decoder\n"
        "key down q\n"
        "key up ctrl\n"
        "mouse down 10 20\n"
        "mouse move -5 400\n"
        "mouse up\n"
        "rmouse down\n"
        "activate\n"
        "close\n";
    ScriptParseResult r = ParseScript(text);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.actions.size(), 15u);
    EXPECT_EQ(r.actions[0].verb, ScriptVerb::Drop);
    EXPECT_EQ(r.actions[0].line, 2);
    // Quoted paths keep their spaces and '#', and a backslash escapes a quote or a backslash. The
    // unquoted "# files" after whitespace is dropped as a trailing comment.
    EXPECT_EQ(r.actions[0].paths, (std::vector<std::string>{"/tmp/my song #1.mp3", "/tmp/b.mp3",
                                                            "/tmp/say \"hi\" \\o/.mp3"}));
    EXPECT_DOUBLE_EQ(r.actions[1].seconds, 1.5);
    // Control names become control ids: start gives 1012, reverse_play gives 1039 and the pitch
    // slider gives 1007.
    EXPECT_EQ(r.actions[2].controlId, 1012);
    EXPECT_EQ(r.actions[4].controlId, 1039);
    EXPECT_EQ(r.actions[5].controlId, 1007);
    EXPECT_EQ(r.actions[5].value, -8192);
    // Everything after the control name, inner space included, becomes the selected text.
    EXPECT_EQ(r.actions[6].text, "mpg123 decoder");
    EXPECT_EQ(r.actions[7].verb, ScriptVerb::KeyDown);
    // A letter key is stored upper-cased, so q gives 'Q', and the name ctrl gives 0x11.
    EXPECT_EQ(r.actions[7].value, 'Q');
    EXPECT_EQ(r.actions[8].value, 0x11);
    EXPECT_EQ(r.actions[10].y, 400);
    EXPECT_EQ(r.actions[10].x, -5);
    EXPECT_EQ(r.actions[12].verb, ScriptVerb::RightMouseDown);
    EXPECT_EQ(r.actions[14].verb, ScriptVerb::Close);
}

// Line numbers count blank lines too, so the unterminated quote on the third line reports 3. An
// error also discards actions read from good lines before it, as in "wait 1" before "fly away".
TEST(Script, RefusesBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"wait 1\nfly away\n", 2},
        {"wait\n", 1},
        {"wait -1\n", 1},
        {"wait nan\n", 1},
        {"press jog\n", 1},
        {"click nothing\n", 1},
        {"slider volume 3\n", 1},
        {"slider pitch 3.5\n", 1},
        {"select mixer x\n", 1},
        {"key down f1\n", 1},
        {"key sideways a\n", 1},
        {"mouse down 1\n", 1},
        {"mouse up 3 4\n", 1},
        {"drop\n", 1},
        {"\n\ndrop \"unterminated\n", 3},
        {"close now\n", 1},
    };
    for (const Case& c : cases) {
        ScriptParseResult r = ParseScript(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.errorLine, c.line) << c.text;
        // rfind from position 0 tests that the error starts with the "line N: " prefix.
        EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.error;
        EXPECT_TRUE(r.actions.empty());
    }
}

// A status byte of 0x80 or above must come first, so "36 7f" is refused. Bytes take an optional 0x
// prefix in either case, and "100" and "0x" are refused. c0 is taken with two bytes; 90 and B0 are
// taken with three.
TEST(Script, MidiTakesTwoOrThreeHexBytesFromAStatusByte) {
    struct Good {
        const char* text;
        std::vector<int> bytes;
    };
    for (const Good& c :
         {Good{"midi 90 36 7f\n", {0x90, 0x36, 0x7f}},
          Good{"midi B0 0x21 52\n", {0xb0, 0x21, 0x52}}, Good{"midi c0 05\n", {0xc0, 0x05}}}) {
        ScriptParseResult r = ParseScript(c.text);
        ASSERT_TRUE(r.ok) << c.text << r.error;
        EXPECT_EQ(r.actions[0].verb, ScriptVerb::Midi);
        EXPECT_EQ(r.actions[0].midi, c.bytes) << c.text;
    }
    for (const char* bad : {"midi\n", "midi 90\n", "midi 90 36 7f 00\n", "midi 36 7f\n",
                            "midi 90 3g 7f\n", "midi 90 100 7f\n", "midi 90 0x 7f\n"}) {
        ScriptParseResult r = ParseScript(bad);
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.errorLine, 1) << bad;
    }
}
