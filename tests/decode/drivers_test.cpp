// Both decoder drivers on real MP3 files made by lame: whole tracks at their own rate and
// channel count, without encoder delay and padding where a LAME/Xing header announces them,
// and the two drivers agree.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/DecodeTestSupport.h"
#include "decode/ConvertMp3ToPcm.h"
#include "platform/sys/DebugOutput.h"

namespace {

using namespace decodetest;

struct Track {
    const char* file;
    std::uint32_t sampleRate;
    std::uint32_t channels;
    std::size_t frames;  // sample frames of the encoded sound; 0 where no header tells them
};

const Track Tracks[] = {
    {"stereo44-cbr128.mp3", 44100, 2, 132300},
    {"stereo48-vbr.mp3", 48000, 2, 96000},
    {"mono32-cbr64.mp3", 32000, 1, 96000},
    {"mono44-vbr-id3.mp3", 44100, 1, 88200},
    {"stereo44-noxing-id3.mp3", 44100, 2, 0},
    // The same 3 s around what once parted the decoders: CRC-protected frames, bytes between
    // the tag and the first frame, junk before it, a RIFF/WAVE wrapping, free format.
    {"stereo44-crc.mp3", 44100, 2, 132300},
    {"stereo44-tag-gap.mp3", 44100, 2, 132300},
    {"stereo44-junk.mp3", 44100, 2, 132300},
    {"stereo44-riff.wav", 44100, 2, 132300},
    {"stereo44-free.mp3", 44100, 2, 132300},
    // Junk that holds a byte-aligned false sync (a 48 kHz header): far from the track, and
    // one false frame length before a 6 s track's first frame.
    {"stereo44-false-sync.mp3", 44100, 2, 132300},
    {"stereo44-6s-false-sync.mp3", 44100, 2, 264600},
};

std::vector<std::int16_t> Decode(const Track& track, CodecDriverId driver,
                                 const ScratchFolder& folder) {
    MessageBoxRecorder boxes;
    sys::DebugCapture debug;
    Mp3FrameInfo info;
    const std::string pcm = folder.file("out.pcm");
    EXPECT_TRUE(ConvertMp3ToPcm(Fixture(track.file), pcm, driver, info, false, nullptr, nullptr));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(info.sampleRate, track.sampleRate);
    EXPECT_EQ(info.channels, track.channels);
    return ReadPcm(pcm);
}

double SnrDb(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        signal += double(a[i]) * a[i];
        noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    return noise == 0 ? 200.0 : 10 * std::log10(signal / noise);
}

class BothDrivers : public ::testing::TestWithParam<Track> {};

TEST_P(BothDrivers, DecodeTheWholeTrackAlike) {
    const Track& track = GetParam();
    ScratchFolder folder;
    const CodecDriverId mpg123 = DriverNamed("mpg123");
    const CodecDriverId ffmpeg = DriverNamed("FFmpeg");
    ASSERT_NE(mpg123, 0u);
    ASSERT_NE(ffmpeg, 0u);
    const auto a = Decode(track, mpg123, folder);
    const auto b = Decode(track, ffmpeg, folder);
    if (track.frames != 0) {
        EXPECT_EQ(a.size(), track.frames * track.channels);
    } else {
        // No info frame: every decoded frame of 1152 samples stays.
        EXPECT_EQ(a.size() % (1152 * track.channels), 0u);
        EXPECT_GT(a.size(), 3u * track.sampleRate * track.channels);
    }
    EXPECT_EQ(a.size(), b.size());
    EXPECT_GE(SnrDb(a, b), 90.0) << track.file;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BothDrivers, ::testing::ValuesIn(Tracks));

}  // namespace

namespace {

TEST(BothDriversOnACutFile, DropThePartialLastFrameAndAgree) {
    ScratchFolder folder;
    std::vector<std::uint8_t> bytes = ReadBytes(Fixture("stereo44-noxing-id3.mp3"));
    bytes.resize(bytes.size() - 100);  // the last frame loses its end
    WriteBytes(folder.file("cut.mp3"), bytes);
    std::vector<std::int16_t> pcm[2];
    const char* names[2] = {"mpg123", "FFmpeg"};
    for (int d = 0; d < 2; ++d) {
        MessageBoxRecorder boxes;
        sys::DebugCapture debug;
        Mp3FrameInfo info;
        ASSERT_TRUE(ConvertMp3ToPcm(folder.file("cut.mp3"), folder.file("out.pcm"),
                                    DriverNamed(names[d]), info, false, nullptr, nullptr));
        pcm[d] = ReadPcm(folder.file("out.pcm"));
    }
    const auto whole =
        Decode(Track{"stereo44-noxing-id3.mp3", 44100, 2, 0}, DriverNamed("mpg123"), folder);
    EXPECT_EQ(pcm[0].size(), whole.size() - 1152 * 2);
    EXPECT_EQ(pcm[0].size(), pcm[1].size());
    EXPECT_GE(SnrDb(pcm[0], pcm[1]), 90.0);
}

}  // namespace
