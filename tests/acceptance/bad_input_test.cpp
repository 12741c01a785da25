// Bad input through whole sessions: files that are no MP3 get the converter's message and the
// program goes on; odd names load cleanly; a bad script runs nothing.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kit/AcceptanceTest.h"

namespace acceptance {
namespace {

namespace fs = std::filesystem;

void CopyPrefix(const std::string& from, const fs::path& to, std::size_t bytes) {
    std::string data = ReadText(from);
    data.resize(std::min(bytes, data.size()));
    std::ofstream(to, std::ios::binary) << data;
}

class BadInputTest : public AcceptanceTest {};

TEST_F(BadInputTest, EachBadFileGetsItsMessageAndTheDeckGoesOn) {
    const fs::path files = session.folder() / "files";
    fs::create_directories(files / "folder.mp3");
    std::ofstream(files / "empty.mp3", std::ios::binary).flush();
    fs::copy_file(SourcePath("resources/bitmap105.png"), files / "picture.mp3");
    Sound tone;  // one second of a 440 Hz tone, a WAV file named .mp3
    for (int f = 0; f < 44100; ++f)
        for (int c = 0; c < 2; ++c)
            tone.samples.push_back(static_cast<std::int16_t>(
                12000 * std::sin(2 * 3.14159265358979 * 440 * f / 44100.0)));
    ASSERT_TRUE(WriteWav((files / "tone.mp3").string(), tone));
    CopyPrefix(Fixture("stereo44-cbr128.mp3"), files / "cut short.mp3", 20000);
    const std::string odd = "my 'best' s\xc3\xb3ng \xc3\xbcn\xc3\xaf #1";  // UTF-8
    fs::copy_file(Fixture("stereo44-cbr128.mp3"), files / (odd + ".mp3"));
    ASSERT_EQ(::mkfifo((files / "pipe.mp3").c_str(), 0600), 0);

    struct Case {
        std::string path;
        const char* message;  // the converter's text; null: a clean load
        const char* title;    // after a clean load
    } cases[] = {
        {(files / "folder.mp3").string(), "VA_RU3: Cannot open MP3 file.", nullptr},
        {(files / "missing.mp3").string(), "VA_RU3: Cannot open MP3 file.", nullptr},
        {(files / "empty.mp3").string(), "VA_RU3: Cannot open MP3 file.", nullptr},
        // A device that never ends and a FIFO that nobody writes: refused without a read.
        {"/dev/zero", "VA_RU3: Cannot open MP3 file.", nullptr},
        {(files / "pipe.mp3").string(), "VA_RU3: Cannot open MP3 file.", nullptr},
        // The scanner finds a false frame sync in these bytes; what it reads there decides.
        {(files / "picture.mp3").string(), "VA_RU3: File is not layer 3.\n", nullptr},
        {(files / "tone.mp3").string(), "VA_RU3: File is not layer 3.\n", nullptr},
        {(files / "cut short.mp3").string(), nullptr, "REZO77 - cut short"},
        {(files / (odd + ".mp3")).string(), nullptr, nullptr},
    };
    const std::string oddTitle = "REZO77 - " + odd;
    cases[std::size(cases) - 1].title = oddTitle.c_str();

    std::string script = LoadLines(Fixture("stereo44-cbr128.mp3")) + "wait 0.1\n";
    for (const Case& c : cases) script += "drop " + Quoted(c.path) + "\nwait 0.1\n";
    script += StartLines() + "wait 0.5\nclose\n";
    const SessionResult r = session.run(script);
    ASSERT_EQ(r.signal, 0) << r.stderrText;
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.log.badLines.empty());

    std::size_t box = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.path);
        const double dropped = 0.1 * static_cast<double>(k + 1);
        const TickState* after = r.log.tickAt(dropped);
        ASSERT_NE(after, nullptr);
        if (c.message != nullptr) {
            ASSERT_LT(box, r.log.boxes.size());
            EXPECT_EQ(r.log.boxes[box].caption, "ZurozodOVADI");
            EXPECT_EQ(r.log.boxes[box].text, c.message);
            EXPECT_NEAR(r.log.boxes[box].t, dropped, 0.01);
            ++box;
        } else {
            EXPECT_EQ(after->title, c.title);
            EXPECT_GT(after->lengthSeconds, 0.0);
            EXPECT_LE(after->lengthSeconds, 3.0);
        }
    }
    EXPECT_EQ(box, r.log.boxes.size()) << "no other message";

    // The last file loaded; the deck plays it.
    const TickState& last = r.log.ticks.back();
    EXPECT_EQ(last.title, oddTitle);
    EXPECT_EQ(last.lengthSeconds, 3.0);
    EXPECT_EQ(last.rateHz, 44100);
    EXPECT_GT(last.position, 0.1);
    EXPECT_GT(Peak(r.sound, 0, r.sound.frames()), 5000);
    // The temporary files go with the program.
    EXPECT_TRUE(fs::is_empty(session.temp()));
}

TEST_F(BadInputTest, ABadScriptLineRunsNothing) {
    struct Case {
        const char* script;
        const char* where;  // what stderr names
    } cases[] = {
        {"wait 0.1\ndrop x.mp3\nfly away\nclose\n", ":3: "},
        {"wait 0.1\nslider pitch fast\n", ":2: "},
        {"drop \"unterminated.mp3\n", ":1: "},
        {"mouse down 10\n", ":1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(session.renderPath());
        fs::remove(session.logPath());
        const SessionResult r = session.run(c.script);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.stderrText.find(session.scriptPath().string() + c.where), std::string::npos)
            << r.stderrText;
        EXPECT_FALSE(fs::exists(session.renderPath())) << "no sound written";
        EXPECT_FALSE(fs::exists(session.logPath())) << "no log written";
        EXPECT_TRUE(fs::is_empty(session.temp())) << "no temporary file made";
    }
}

TEST_F(BadInputTest, ScriptsThatCannotRunEndWithCode2) {
    // A list entry that is not there stops the session at that line.
    SessionResult r = session.run("wait 0.1\nselect codec No such codec\nwait 0.1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find(":2: "), std::string::npos) << r.stderrText;
    EXPECT_TRUE(fs::is_empty(session.temp()));

    // A script that is not there, and a render without a script.
    r = session.spawn({REZO77_BINARY, "--script", (session.folder() / "nothing.txt").string()});
    EXPECT_EQ(r.exitCode, 2);
    fs::remove(session.renderPath());
    r = session.spawn({REZO77_BINARY, "--render", session.renderPath().string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(session.renderPath()));
}

}  // namespace
}  // namespace acceptance
