// A track longer than the player's 32-bit byte positions reach (about 6 h 45 min of stereo
// at 44.1 kHz): the conversion keeps the whole frames that fit and says where it cut, and the
// reversal mirrors exactly what was kept. No 6-hour fixture: a stand-in decoder yields the
// PCM, the outputs are named in the test's own folder and written to a stand-in writer that
// counts the bytes and keeps none; the reversal reads a sparse file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "decode/ConvertMp3ToPcm.h"
#include "kit/DecodeTestSupport.h"
#include "kit/FakeDriver.h"
#include "decode/ReversedFile.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/NewFile.h"

namespace {

using namespace decodetest;

// A sparse file of `bytes` zeros that starts with the given bytes.
void SparseFile(const std::string& path, std::uint64_t bytes,
                const std::vector<std::uint8_t>& head) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ::close(fd);
}

struct LongCase {
    bool mixToMono;
    std::uint64_t kept;  // bytes: the last whole frame within 0xFFFFFFFF
    const char* text;
};

TEST(LongTrack, TheConversionStopsAtTheLastWholeFrameThePlayerCounts) {
    const LongCase cases[] = {
        {false, 0xFFFFFFFCu,
         "VA_RU3: The track is too long to play whole; it was cut at 6:45:47.\n"},
        // Averaged to one channel, frames of 2 bytes: twice as long.
        {true, 0xFFFFFFFEu,
         "VA_RU3: The track is too long to play whole; it was cut at 13:31:35.\n"},
    };
    ScratchFolder folder;
    const std::string mp3 = folder.file("long.mp3");
    // Enough 522-byte chunks for 8 GiB of stereo PCM at one destination buffer (26 frames of
    // 1152 stereo samples) per chunk: 4 GiB once averaged to mono.
    constexpr std::uint64_t Mp3Bytes = 40u << 20;
    // Two frame headers, the second where the first says (417 bytes on): the scanner takes the
    // first as the track's.
    std::vector<std::uint8_t> head(421, 0);
    for (std::size_t at : {0u, 417u}) {
        const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x64};
        std::copy(header, header + 4, head.begin() + at);
    }
    SparseFile(mp3, Mp3Bytes, head);
    for (const LongCase& c : cases) {
        FakeDrivers fakes(
            {FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
        fakes.script.pcmPerChunk.assign(26 * 1152 * 2, 1000);
        MessageBoxRecorder boxes;
        sys::DebugCapture debug;
        sys::DiscardedNewFiles sink;
        Mp3FrameInfo info;
        ConversionReport report;
        ASSERT_TRUE(ConvertMp3ToPcm(mp3, folder.file("long.pcm"), 1, info, c.mixToMono, nullptr,
                                    nullptr, &report));
        EXPECT_TRUE(report.cut);
        EXPECT_FALSE(report.writeFailed);
        EXPECT_EQ(report.pcmBytes, c.kept);
        EXPECT_EQ(sink.files(), 1);
        EXPECT_EQ(sink.bytes(), c.kept);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "ZurozodOVADI");
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        // Reading stopped at the cut: the stream was not asked to hand out the rest.
        EXPECT_LT(fakes.script.chunkSizes.size(), Mp3Bytes / 522);
        EXPECT_EQ(fakes.script.finishCalls, 0);
    }
}

TEST(LongTrack, TheReversalMirrorsOnlyTheWholeFramesThePlayerCounts) {
    ScratchFolder folder;
    const std::string forward = folder.file("forward.pcm");
    SparseFile(forward, (std::uint64_t{1} << 32) + 6, {1, 2, 3, 4});
    sys::DiscardedNewFiles sink;
    const ReversalResult r = WriteReversedFile(forward, folder.file("reversed.pcm"), 4, {});
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.length, 0xFFFFFFFCu);
    EXPECT_EQ(r.written, r.length);
    EXPECT_EQ(sink.bytes(), r.length);
}

}  // namespace
