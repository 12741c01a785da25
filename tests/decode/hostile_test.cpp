// Hostile files on every driver: each ends in one of the converter's messages, or in a decode
// of whole PCM frames; never in a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>

#include "kit/DecodeTestSupport.h"
#include "decode/ConvertMp3ToPcm.h"
#include "platform/sys/DebugOutput.h"

namespace {

using namespace decodetest;
using Bytes = std::vector<std::uint8_t>;

// A fixed mt19937 seed gives the same bytes on every run, so a failing case can be reproduced;
// each byte keeps the low eight bits of one draw.
Bytes Random(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Concatenates the parts in the order given; an empty part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Takes the bytes by value and truncates them to size; a size past the end leaves them whole.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// The 44-byte RIFF header leaves both of its size fields zero, and 80000 sample bytes follow it.
Bytes Wave() {
    // A 16-bit stereo WAV of a loud tone: its samples hold many FF bytes.
    Bytes wav = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                 ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
                 2,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    // Each of the 20000 steps writes one sample twice, once per channel, low byte first: 20000 × 2
    // × 2 gives the 80000 bytes.
    for (int i = 0; i < 20000; ++i) {
        const auto s = static_cast<std::int16_t>(32000 * std::sin(i * 0.05));
        for (int c = 0; c < 2; ++c) {
            wav.push_back(static_cast<std::uint8_t>(s & 0xFF));
            wav.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
    return wav;
}

// Builds count frames of frameBytes each, their first four bytes a header with the given third
// byte. A zero seed leaves the bodies zero; any other seed fills frame i with random bytes from
// seed + i. frameBytes must be at least 4.
Bytes Frames(std::uint8_t bitRateByte, std::size_t frameBytes, int count, unsigned seed) {
    Bytes all;
    for (int i = 0; i < count; ++i) {
        Bytes frame = seed ? Random(frameBytes, seed + i) : Bytes(frameBytes, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = bitRateByte;
        frame[3] = 0x44;
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

struct Hostile {
    const char* what;
    Bytes bytes;
};

std::vector<Hostile> HostileFiles() {
    const Bytes stereo = ReadBytes(Fixture("stereo44-cbr128.mp3"));
    const Bytes noXing = ReadBytes(Fixture("stereo44-noxing-id3.mp3"));
    const Bytes mono = ReadBytes(Fixture("mono44-vbr-id3.mp3"));
    const Bytes vbr48 = ReadBytes(Fixture("stereo48-vbr.mp3"));
    // The same four bytes the scanner test reads as MPEG-1 Layer 3, 128 kbit/s, 44100 Hz, 417-byte
    // frames; here they stand alone or before random bytes.
    const Bytes header = {0xFF, 0xFB, 0x90, 0x64};
    return {
        {"empty", {}},
        {"all zero", Bytes(70000, 0)},
        {"random", Random(65536, 1)},
        {"random behind a header", Join({header, Random(65536, 2)})},
        {"cut inside the info frame", Cut(stereo, 300)},
        {"cut inside a frame", Cut(stereo, 10000)},
        {"renamed WAV", Wave()},
        {"renamed PNG",
         Join({{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
               Random(30000, 3)})},
        {"tag size far past the end",
         Join({{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, stereo})},
        {"tag that swallows the first frames",
         Join({{'I', 'D', '3', 4, 0, 0, 0, 0, 0x20, 0}, stereo})},
        {"free-format frames", Frames(0x00, 300, 40, 4)},
        {"frames of random data", Frames(0x90, 417, 40, 5)},
        {"frames of silence", Frames(0x90, 417, 40, 0)},
        {"junk between frames",
         Join({Cut(stereo, 20000), Random(3000, 6), Bytes(stereo.begin() + 20000, stereo.end())})},
        {"a second track at another rate", Join({stereo, vbr48})},
        {"a mono track after a stereo one", Join({noXing, mono})},
        {"only a header", header},
    };
}

// Every hostile file goes through each of the three drivers. A conversion that succeeds must raise
// no message box and write whole sample frames; one that fails must raise exactly one of the
// listed messages and leave no PCM file behind.
TEST(HostileFiles, EndInAMessageOrAWholeFrameDecodeOnEveryDriver) {
    // Compared as exact strings: three end in a newline, the open failure does not.
    const std::set<std::string> messages = {
        "VA_RU3: Cannot open MP3 file.", "VA_RU3: File is not version 1.\n",
        "VA_RU3: File is not layer 3.\n", "VA_RU3: No sound could be decoded from this file.\n"};
    const std::vector<CodecDriverId> drivers = {0, DriverNamed("mpg123"), DriverNamed("FFmpeg")};
    ScratchFolder folder;
    const std::string mp3 = folder.file("hostile.mp3");
    const std::string pcm = folder.file("hostile.pcm");
    sys::DebugCapture debug;
    for (const Hostile& h : HostileFiles()) {
        WriteBytes(mp3, h.bytes);
        for (CodecDriverId driver : drivers) {
            // Removed before each run so that a PCM file left by the previous file or driver
            // cannot satisfy or break the checks below.
            std::filesystem::remove(pcm);
            // Made anew for each conversion, so its boxes hold only the messages of this one call.
            MessageBoxRecorder boxes;
            Mp3FrameInfo info;
            const bool ok = ConvertMp3ToPcm(mp3, pcm, driver, info, false, nullptr, nullptr);
            if (ok) {
                EXPECT_TRUE(boxes.boxes.empty()) << h.what;
                const auto size = std::filesystem::file_size(pcm);
                // Whole frames of 16-bit samples: for stereo the size must be a multiple of 4, so
                // output that stops mid-sample or mid-frame fails here.
                EXPECT_EQ(size % (2 * info.channels), 0u) << h.what << " driver " << driver;
            } else {
                // ASSERT rather than EXPECT, since the next line reads boxes[0].
                ASSERT_EQ(boxes.boxes.size(), 1u) << h.what;
                EXPECT_EQ(messages.count(boxes.boxes[0].text), 1u)
                    << h.what << ": " << boxes.boxes[0].text;
                EXPECT_FALSE(std::filesystem::exists(pcm)) << h.what;
            }
        }
    }
}

// Damage keeps what is sound: the drivers decode the frames around it.
TEST(HostileFiles, JunkBetweenFramesAndCutsKeepTheSoundFrames) {
    const Bytes stereo = ReadBytes(Fixture("stereo44-cbr128.mp3"));
    const Bytes free = ReadBytes(Fixture("stereo44-free.mp3"));
    // The upper bound on what ReadPcm returns: 132300 × 2 = 264600 samples.
    const std::size_t whole = 132300 * 2;
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t atLeast;  // samples
    };
    // With whole = 264600, each junk case must keep at least 238140 samples and each halved file
    // at least 105840.
    const Case cases[] = {
        {"3000 junk bytes after 20000",
         Join({Cut(stereo, 20000), Random(3000, 7), Bytes(stereo.begin() + 20000, stereo.end())}),
         whole * 9 / 10},
        {"cut in half", Cut(stereo, stereo.size() / 2), whole * 4 / 10},
        // Free format: after the junk the frames are found again at their learnt length.
        {"free format, 3000 junk bytes after 20000",
         Join({Cut(free, 20000), Random(3000, 8), Bytes(free.begin() + 20000, free.end())}),
         whole * 9 / 10},
        {"free format cut in half", Cut(free, free.size() / 2), whole * 4 / 10},
    };
    ScratchFolder folder;
    sys::DebugCapture debug;
    for (const Case& c : cases) {
        WriteBytes(folder.file("in.mp3"), c.bytes);
        for (const char* driver : {"mpg123", "FFmpeg"}) {
            MessageBoxRecorder boxes;
            Mp3FrameInfo info;
            // Damage of these kinds must not make the conversion fail on either named driver.
            ASSERT_TRUE(ConvertMp3ToPcm(folder.file("in.mp3"), folder.file("out.pcm"),
                                        DriverNamed(driver), info, false, nullptr, nullptr));
            const auto samples = ReadPcm(folder.file("out.pcm")).size();
            EXPECT_GE(samples, c.atLeast) << c.what << " on " << driver;
            // Junk must never add samples: the decode is at most the undamaged length.
            EXPECT_LE(samples, whole) << c.what << " on " << driver;
        }
    }
}

}  // namespace
