/*
 * Drives the main dialog fixture by dropping MP3 fixtures on it, then reads the forward and
 * reversed temporary files and checks them against the deck player, the title, the controls and
 * any message boxes. The helpers build fixture paths, read whole files, and build the expected
 * reversed image frame by frame. WriteReversedFile is also called directly, to check its
 * block-by-block progress, a part frame at the end and a write failure's errno. Each failing load
 * is expected to leave no temporary file, no title and no started player.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/MainDialogFixture.h"
#include "track/TempPaths.h"
#include "record/RecordImage.h"
#include "kit/FileSizeLimit.h"
#include "track/LoadTrack.h"
#include "decode/ReversedFile.h"
#include "platform/sys/DebugOutput.h"

using namespace testing_rezo77;
namespace fs = std::filesystem;

namespace {

// Fixture("") gives the fixtures directory itself, ending in a slash; the failure cases use it as
// the directory that cannot be opened.
std::string Fixture(const char* name) {
    return std::string(REZO77_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    // A file that cannot be opened yields an empty vector, because the failed stream's iterator
    // already equals the end iterator.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames of data in the opposite order.
std::vector<unsigned char> Reversed(const std::vector<unsigned char>& data, std::size_t frame) {
    // Walks back from the end one frame at a time, and keeps each frame's own byte order. For 8
    // bytes and a frame of 4: off 8 copies bytes 4..7, off 4 copies bytes 0..3, and off 0 ends the
    // loop. Callers pass whole frames; the part-frame test trims its data first.
    std::vector<unsigned char> out;
    for (std::size_t off = data.size(); off >= frame; off -= frame)
        out.insert(out.end(), data.begin() + off - frame, data.begin() + off);
    return out;
}

struct LoadFixture : MainDialogFixture {
    // Started active so that a drop is taken. Success is read from the device list: a loaded track
    // fixes the choices, and that disables it.
    LoadFixture() { startActive(); }
    bool drop(const std::string& path) {
        dialog.dropFiles({path});
        return !dialog.control(IDC_DEVICE).enabled;
    }
};

}  // namespace

TEST(LoadTrack, AStereoTrackGivesForwardAndReversedFilesOfWholeFrames) {
    LoadFixture f;
    ASSERT_TRUE(f.drop(Fixture("stereo44-cbr128.mp3")));
    const auto forward = ReadAll(forwardTempPath);
    const auto reversed = ReadAll(reversedTempPath);
    // 44100 × 4 × 2 = 352800 bytes is two seconds of 4-byte frames at 44.1 kHz, a floor well under
    // the track's length.
    ASSERT_GT(forward.size(), 44100u * 4 * 2);  // about 3 s of stereo
    EXPECT_EQ(forward.size() % 4, 0u);
    // A stereo frame is 4 bytes, two 16-bit samples.
    EXPECT_EQ(reversed, Reversed(forward, 4));
    EXPECT_EQ(f.dialog.title(), "REZO77 - stereo44-cbr128");
    EXPECT_NEAR(deckPlayer.lengthSeconds(), 3.0, 0.05);
    EXPECT_TRUE(deckPlayer.isStarted());
    EXPECT_FALSE(f.deck.platter.motorOn);
    EXPECT_EQ(f.deck.platter.cuePoint, 0.0f);
    EXPECT_NE(f.deck.recordBitmap, nullptr);
    // Progress gone, times back; the choices are fixed from now on.
    EXPECT_FALSE(f.dialog.control(IDC_PROGRESS).visible);
    EXPECT_TRUE(f.dialog.control(IDC_TIME_TOTAL).visible);
    // The bar ends at 200, past the 190 that the reversal phase reaches.
    EXPECT_EQ(f.dialog.control(IDC_PROGRESS).position, 200);
    for (int id : {IDC_DEVICE, IDC_CODEC, IDC_STEREO, IDC_LEFT, IDC_RIGHT})
        EXPECT_FALSE(f.dialog.control(id).enabled) << id;
    EXPECT_TRUE(f.sim.messageBoxes().empty());
}

TEST(LoadTrack, ChannelChoiceDecidesTheFrameSize) {
    struct Case {
        const char* file;
        int radio;
        std::size_t frameBytes;
    } cases[] = {
        {"stereo44-cbr128.mp3", IDC_LEFT, 2},
        {"stereo44-cbr128.mp3", IDC_RIGHT, 2},
        {"mono32-cbr64.mp3", IDC_STEREO, 2},
        {"stereo48-vbr.mp3", IDC_STEREO, 4},
    };
    for (const Case& c : cases) {
        LoadFixture f;
        // The channel radio is clicked before the drop. Left or Right of a stereo track gives
        // 2-byte frames, and so does a mono track with Stereo chosen.
        f.sim.click(c.radio);
        ASSERT_TRUE(f.drop(Fixture(c.file))) << c.file;
        const auto forward = ReadAll(forwardTempPath);
        EXPECT_EQ(forward.size() % c.frameBytes, 0u) << c.file;
        EXPECT_EQ(ReadAll(reversedTempPath), Reversed(forward, c.frameBytes)) << c.file;
        // For example, a 3 s mono track at 32 kHz gives 192000 bytes, / 2 / 32000 = 3.0. The 1e-9
        // tolerance means the player's length has to match this exact quotient.
        const double seconds =
            static_cast<double>(forward.size()) / c.frameBytes / deckPlayer.sampleRate();
        EXPECT_NEAR(deckPlayer.lengthSeconds(), seconds, 1e-9) << c.file;
    }
}

TEST(LoadTrack, TheFortyEightKilohertzTrackPlaysAtItsOwnRate) {
    LoadFixture f;
    ASSERT_TRUE(f.drop(Fixture("stereo48-vbr.mp3")));
    // A 48 kHz track plays at 48000 and is not resampled to 44.1 kHz.
    EXPECT_EQ(deckPlayer.sampleRate(), 48000u);
}

// A false 48 kHz header in junk before a 44.1 kHz track is skipped: the whole track loads, at
// its own rate, not a blip of noise nor a refusal.
TEST(LoadTrack, JunkWithAFalseSyncBeforeTheTrackHidesNothing) {
    const struct {
        const char* file;
        double seconds;
    } cases[] = {{"stereo44-false-sync.mp3", 3.0}, {"stereo44-6s-false-sync.mp3", 6.0}};
    for (const auto& c : cases) {
        LoadFixture f;
        ASSERT_TRUE(f.drop(Fixture(c.file))) << c.file;
        EXPECT_TRUE(f.sim.messageBoxes().empty()) << c.file;
        // 44100 here shows that the false 48 kHz header in the junk did not set the rate.
        EXPECT_EQ(deckPlayer.sampleRate(), 44100u) << c.file;
        EXPECT_NEAR(deckPlayer.lengthSeconds(), c.seconds, 0.05) << c.file;
    }
}

TEST(LoadTrack, TemporaryFilesAreOursAloneAndNeverWrittenThroughALink) {
    LoadFixture f;
    const fs::path victim = f.folder.path() / "victim";
    std::ofstream(victim) << "keep me";
    // Both temporary paths start out as links to the victim file. A load that wrote through them
    // would overwrite it.
    fs::create_symlink(victim, forwardTempPath);
    fs::create_symlink(victim, reversedTempPath);
    ASSERT_TRUE(f.drop(Fixture("mono32-cbr64.mp3")));
    // 7 is the length of "keep me", so the link target was never written.
    EXPECT_EQ(ReadAll(victim.string()).size(), 7u);
    for (const std::string& path : {forwardTempPath, reversedTempPath}) {
        struct stat st {};
        // lstat looks at the path itself, not a link's target. Only a regular file with mode 0600
        // passes, so each link had to be replaced.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

// A path in quotes, a directory and a missing file each fail to open. An MPEG-2 file and a Layer
// II file each fail the header checks. Every case gives exactly one box.
TEST(LoadTrack, AFailedLoadSaysWhyAndLeavesNoFiles) {
    struct Case {
        std::string path;
        std::string text;
    } cases[] = {
        {"\"" + Fixture("stereo44-cbr128.mp3") + "\"", "VA_RU3: Cannot open MP3 file."},
        {Fixture(""), "VA_RU3: Cannot open MP3 file."},  // a directory
        {Fixture("missing.mp3"), "VA_RU3: Cannot open MP3 file."},
        {Fixture("mpeg2-mono22.mp3"), "VA_RU3: File is not version 1.\n"},
        {Fixture("layer2-stereo44.mp3"), "VA_RU3: File is not layer 3.\n"},
    };
    for (const Case& c : cases) {
        LoadFixture f;
        EXPECT_FALSE(f.drop(c.path)) << c.path;
        ASSERT_EQ(f.sim.messageBoxes().size(), 1u) << c.path;
        EXPECT_EQ(f.sim.messageBoxes()[0].caption, "ZurozodOVADI");
        EXPECT_EQ(f.sim.messageBoxes()[0].text, c.text);
        EXPECT_FALSE(fs::exists(forwardTempPath)) << c.path;
        EXPECT_FALSE(fs::exists(reversedTempPath)) << c.path;
        EXPECT_FALSE(deckPlayer.isStarted());
        EXPECT_EQ(f.dialog.title(), "REZO77");
    }
}

TEST(LoadTrack, ANewTrackReplacesTheOldOneWhole) {
    LoadFixture f;
    ASSERT_TRUE(f.drop(Fixture("stereo44-cbr128.mp3")));
    // The first track runs a few ticks, so the second drop replaces a track that is already
    // playing.
    f.ticks(3);
    f.dialog.dropFiles({Fixture("mono32-cbr64.mp3")});
    EXPECT_EQ(f.dialog.title(), "REZO77 - mono32-cbr64");
    EXPECT_EQ(deckPlayer.sampleRate(), 32000u);
    EXPECT_EQ(ReadAll(forwardTempPath).size() % 2, 0u);
    EXPECT_NEAR(deckPlayer.lengthSeconds(), 3.0, 0.05);
}

TEST(LoadTrack, PathsOfAnyShapeLoadWhole) {
    LoadFixture f;
    // Spaces, quotes inside the name, letters beyond ASCII, and a path past 260 characters.
    fs::path dir = f.folder.path();
    // Six directory names of 40 letters, 'a' to 'f', add 246 characters with their separators.
    // That puts the path past 260 before the file name is added.
    for (int i = 0; i < 6; ++i) dir /= std::string(40, 'a' + i);
    fs::create_directories(dir);
    const fs::path song = dir / "Ça \"marche\" très bien.v2.mp3";
    ASSERT_GT(song.string().size(), 260u);
    fs::copy_file(Fixture("mono32-cbr64.mp3"), song);
    ASSERT_TRUE(f.drop(song.string()));
    // Only the final ".mp3" is taken off; the ".v2" stays in the title.
    EXPECT_EQ(f.dialog.title(), "REZO77 - Ça \"marche\" très bien.v2");
}

TEST(ReversedFile, TakesBlocksOf1024FramesFromTheEnd) {
    TestFolder folder;
    const std::string forward = (folder.path() / "f").string();
    const std::string reversed = (folder.path() / "r").string();
    std::vector<unsigned char> data(10000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 256);
    std::ofstream(forward, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), 10000);

    std::vector<std::uint32_t> progress;
    const ReversalResult r =
        WriteReversedFile(forward, reversed, 4, [&](std::uint32_t done, std::uint32_t length) {
            EXPECT_EQ(length, 10000u);
            progress.push_back(done);
        });
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.length, 10000u);
    EXPECT_EQ(r.written, 10000u);
    // 1024 frames of 4 bytes make 4096-byte blocks. Progress is reported after each block: 4096,
    // 8192, then the last 1808 bytes reach 10000.
    EXPECT_EQ(progress, (std::vector<std::uint32_t>{4096, 8192, 10000}));
    const auto out = ReadAll(reversed);
    EXPECT_EQ(out, Reversed(data, 4));
    // The first frame out is the last frame in.
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 4),
              std::vector<unsigned char>(data.end() - 4, data.end()));
}

TEST(ReversedFile, AnUnreadableForwardFileOpensNothing) {
    TestFolder folder;
    const ReversalResult r =
        WriteReversedFile((folder.path() / "none").string(), (folder.path() / "r").string(), 4, {});
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(fs::exists(folder.path() / "r"));
}

TEST(LoadTrack, ADropWhileALoadShowsAMessageIsRefused) {
    LoadFixture f;
    int boxes = 0;
    // The converter's box is modal, but the window's messages go on inside it: a file
    // dropped then must not start a second load over the first.
    f.sim.setBoxListener([&](const sim::ShownBox&) {
        // The drop happens only inside the first box. It is refused, so no second box appears and
        // the count stays 1.
        if (boxes++ == 0) f.dialog.dropFiles({Fixture("stereo44-cbr128.mp3")});
    });
    EXPECT_FALSE(f.drop(Fixture("layer2-stereo44.mp3")));
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(deckPlayer.isStarted());
    EXPECT_FALSE(fs::exists(forwardTempPath));
    // Once the first load has ended, a drop loads again.
    EXPECT_TRUE(f.drop(Fixture("stereo44-cbr128.mp3")));
}

TEST(LoadTrack, ACloseInsideALoadWaitsForTheLoadToEnd) {
    LoadFixture f;
    bool closedInside = false;
    f.sim.setBoxListener([&](const sim::ShownBox&) {
        f.dialog.requestClose();  // SIGTERM, or the close box, while the converter's box shows
        // Records whether quit was posted while the box was still up. False means the close was
        // held back until the load ended.
        closedInside = f.dialog.quitPosted();
    });
    EXPECT_FALSE(f.drop(Fixture("layer2-stereo44.mp3")));
    EXPECT_FALSE(closedInside);
    EXPECT_TRUE(f.dialog.quitPosted());  // then the shut-down ran
    // The shut-down removed timer 0.
    EXPECT_EQ(f.dialog.timers().count(0), 0u);
    EXPECT_FALSE(fs::exists(forwardTempPath));
}

// A full disk in TEMP (here: a file size limit) while the track is converted: the two boxes,
// the converter's and the load's, then the load fails as any failed load does, with no file
// left, no title, the lists still free and no half track in the deck. The debug output says
// where and why.
TEST(LoadTrack, AWriteFailureFailsTheLoadAndSaysWhereAndWhy) {
    LoadFixture f;
    sys::DebugCapture debug;
    {
        // The limit lasts only for this block. Lifting it lets the later drop of the same track
        // succeed.
        decodetest::FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(f.drop(Fixture("stereo44-cbr128.mp3")));
    }
    const auto& boxes = f.sim.messageBoxes();
    // The converter's box comes first, then the load's own "Error" box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ZurozodOVADI");
    EXPECT_EQ(boxes[0].text, "VA_RU3: Can't write to output file\n");
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Can't write to output file\n");
    EXPECT_FALSE(fs::exists(forwardTempPath));
    EXPECT_FALSE(fs::exists(reversedTempPath));
    EXPECT_EQ(f.dialog.title(), "REZO77");
    EXPECT_FALSE(deckPlayer.isStarted());
    EXPECT_EQ(deckPlayer.lengthSeconds(), 0.0);
    for (int id : {IDC_DEVICE, IDC_CODEC, IDC_STEREO, IDC_LEFT, IDC_RIGHT})
        EXPECT_TRUE(f.dialog.control(id).enabled) << id;
    const std::string folder = fs::path(forwardTempPath).parent_path().string();
    // "File too large" is the message for EFBIG, the error the size limit causes. The debug text
    // has to name the temporary folder along with it.
    EXPECT_NE(debug.text().find("in " + folder + ": File too large\n"), std::string::npos)
        << debug.text();
    // With room again, the same track loads.
    EXPECT_TRUE(f.drop(Fixture("stereo44-cbr128.mp3")));
}

TEST(ReversedFile, AWriteFailureIsCountedWithItsReason) {
    TestFolder folder;
    const std::string forward = (folder.path() / "f").string();
    std::ofstream(forward, std::ios::binary) << std::string(200000, 'x');
    ReversalResult r;
    {
        // 100000 bytes is half of the 200000-byte forward file, so the write stops partway and
        // reports EFBIG.
        decodetest::FileSizeLimit limit(100000);
        r = WriteReversedFile(forward, (folder.path() / "r").string(), 4, {});
    }
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.length, 200000u);
    EXPECT_LT(r.written, r.length);
    EXPECT_EQ(r.error, EFBIG);
}

// Only whole frames within 32-bit byte positions count: a part frame at the end is no part of
// the track, and the reversed file mirrors exactly what is kept.
TEST(ReversedFile, LeavesOutAPartFrameAtTheEnd) {
    TestFolder folder;
    const std::string forward = (folder.path() / "f").string();
    const std::string reversed = (folder.path() / "r").string();
    // 10003 bytes are 2500 whole 4-byte frames plus 3 bytes, so the kept length is 10000.
    std::vector<unsigned char> data(10003);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 13);
    std::ofstream(forward, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    const ReversalResult r = WriteReversedFile(forward, reversed, 4, {});
    EXPECT_EQ(r.length, 10000u);
    EXPECT_EQ(r.written, 10000u);
    // Trimmed to whole frames before Reversed is called. Otherwise it would keep the 3 tail bytes
    // and drop 3 leading ones.
    data.resize(10000);
    EXPECT_EQ(ReadAll(reversed), Reversed(data, 4));
}
