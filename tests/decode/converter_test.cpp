// The MP3 to PCM conversion: refusals with their texts, driver and stream failures, the
// 522-byte chunks with progress, the end of the track, the mono averaging, and the order in
// which everything is let go.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "kit/DecodeTestSupport.h"
#include "kit/FakeDriver.h"
#include "kit/FileSizeLimit.h"
#include "decode/ConvertMp3ToPcm.h"
#include "platform/sys/DebugOutput.h"
#include "platform/ui/Dialog.h"

namespace {

using namespace decodetest;
using Bytes = std::vector<std::uint8_t>;

// A file of 417-byte frames of silence that start with the MPEG-1 Layer III header
// FF FB 90 64 (joint stereo, 44.1 kHz): each header stands where the one before says the next
// frame starts, as the scanner checks.
Bytes Mp3Bytes(std::size_t size, std::uint8_t modeByte = 0x64) {
    // Headers sit at 0, 417, 834, and so on. The min() cuts the last copy when fewer than 4 bytes
    // remain. For example, 100 bytes holds a single header, and 2000 bytes holds 5 whole headers.
    Bytes bytes(size, 0);
    const std::uint8_t header[4] = {0xFF, 0xFB, 0x90, modeByte};
    for (std::size_t at = 0; at < size; at += 417)
        std::copy(header, header + std::min<std::size_t>(4, size - at), bytes.begin() + at);
    return bytes;
}

// Everything one conversion leaves behind: the return value, the frame info, the boxes shown, the
// codec calls in order, every progress fraction, and the written samples.
struct Result {
    bool ok = false;
    Mp3FrameInfo info;
    std::vector<ShownBox> boxes;
    std::vector<std::string> calls;
    std::vector<float> progress;
    bool pcmExists = false;
    std::vector<std::int16_t> pcm;
};

// The progress callback. Its context is the float vector passed as the last argument to
// ConvertMp3ToPcm.
void RecordProgress(float fraction, void* context) {
    static_cast<std::vector<float>*>(context)->push_back(fraction);
}

Result Convert(const std::string& mp3Path, CodecDriverId driver, bool mixToMono = false,
               const std::string& pcmPathOverride = "") {
    ScratchFolder folder;
    const std::string pcmPath = pcmPathOverride.empty() ? folder.file("out.pcm") : pcmPathOverride;
    Result r;
    MessageBoxRecorder boxes;
    sys::DebugCapture debug;
    // The listener captures r by reference, so it is cleared right after the conversion, before r
    // is returned.
    codec::SetCallListener([&r](const char* call) { r.calls.emplace_back(call); });
    r.ok =
        ConvertMp3ToPcm(mp3Path, pcmPath, driver, r.info, mixToMono, &RecordProgress, &r.progress);
    codec::SetCallListener(nullptr);
    r.boxes = boxes.boxes;
    r.pcmExists = std::filesystem::exists(pcmPath);
    // Samples are read back only from the default path. Callers that pass their own path examine
    // that file themselves.
    if (r.pcmExists && pcmPathOverride.empty()) r.pcm = ReadPcm(pcmPath);
    return r;
}

// Writes the bytes as in.mp3 in a folder of its own, then converts them.
Result ConvertBytes(const Bytes& bytes, CodecDriverId driver, bool mixToMono = false) {
    ScratchFolder folder;
    const std::string path = folder.file("in.mp3");
    WriteBytes(path, bytes);
    return Convert(path, driver, mixToMono);
}

// Exactly one error box, with no owner window. The caption is checked as it stands.
void ExpectOneBox(const Result& r, const std::string& text) {
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].caption, "ZurozodOVADI");
    EXPECT_EQ(r.boxes[0].text, text);
    EXPECT_EQ(r.boxes[0].icon, static_cast<unsigned>(ui::IconError));
    EXPECT_FALSE(r.boxes[0].owned);
}

struct Refusal {
    const char* what;
    std::string path;
    const char* text;
};

// Every refusal here happens before any codec call, so there are no calls, no output file and no
// progress.
TEST(ConvertMp3ToPcm, RefusesWhatIsNotMpeg1Layer3BeforeAnyDriverIsOpened) {
    ScratchFolder folder;
    WriteBytes(folder.file("empty.mp3"), {});
    WriteBytes(folder.file("zeros.mp3"), Bytes(5000, 0));
    WriteBytes(folder.file("mpeg25.mp3"), {0xFF, 0xE3, 0x18, 0xC4, 0, 0, 0, 0});
    const Refusal refusals[] = {
        {"MPEG-2", Fixture("mpeg2-mono22.mp3"), "VA_RU3: File is not version 1.\n"},
        {"MPEG-2.5", folder.file("mpeg25.mp3"), "VA_RU3: File is not version 1.\n"},
        {"Layer II", Fixture("layer2-stereo44.mp3"), "VA_RU3: File is not layer 3.\n"},
        {"no such file", folder.file("missing.mp3"), "VA_RU3: Cannot open MP3 file."},
        {"empty file", folder.file("empty.mp3"), "VA_RU3: Cannot open MP3 file."},
        {"no sync", folder.file("zeros.mp3"), "VA_RU3: Cannot open MP3 file."},
        {"a directory", folder.file(""), "VA_RU3: Cannot open MP3 file."},
    };
    const CodecDriverId mpg123 = DriverNamed("mpg123");
    for (const Refusal& refusal : refusals) {
        const Result r = Convert(refusal.path, mpg123);
        EXPECT_FALSE(r.ok) << refusal.what;
        ExpectOneBox(r, refusal.text);
        EXPECT_TRUE(r.calls.empty()) << refusal.what;
        EXPECT_FALSE(r.pcmExists) << refusal.what;
        EXPECT_TRUE(r.progress.empty()) << refusal.what;
    }
}

struct OpenFailure {
    const char* what;
    bool enabled;
    std::uint32_t streamResult;
    CodecDriverId driver;
    const char* text;
    std::vector<std::string> calls;
};

TEST(ConvertMp3ToPcm, ShowsDriverAndStreamFailuresAndLetsGoOfTheDriver) {
    // Driver 77 is unknown and a disabled driver cannot be opened, so only acmDriverOpen is
    // called. A stream refusal maps its code to a text and closes the driver afterwards. With
    // driver 0, no driver is opened or closed.
    const OpenFailure failures[] = {
        {"unknown driver",
         true,
         0,
         77,
         "VA_RU3: The specified handle is invalid.\n",
         {"acmDriverOpen"}},
        {"driver not enabled",
         false,
         0,
         1,
         "VA_RU3: The driver is not enabled.\n",
         {"acmDriverOpen"}},
        {"format not decodable",
         true,
         codec::ACMERR_NOTPOSSIBLE,
         1,
         "VA_RU3: Specified ACM filter not capable of decoding MP3.\n",
         {"acmDriverOpen", "acmStreamOpen", "acmDriverClose"}},
        {"no memory",
         true,
         codec::MMSYSERR_NOMEM,
         1,
         "VA_RU3: The system is unable to allocate resources.\n",
         {"acmDriverOpen", "acmStreamOpen", "acmDriverClose"}},
        {"other failure",
         true,
         codec::MMSYSERR_ERROR,
         1,
         "VA_RU3: Unknown error\n",
         {"acmDriverOpen", "acmStreamOpen", "acmDriverClose"}},
        {"platform's choice refused",
         true,
         codec::ACMERR_NOTPOSSIBLE,
         0,
         "VA_RU3: Specified ACM filter not capable of decoding MP3.\n",
         {"acmStreamOpen"}},
    };
    for (const OpenFailure& f : failures) {
        FakeDrivers fakes(
            {FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
        fakes.script.enabled = f.enabled;
        fakes.script.openResult = f.streamResult;
        // 2000 bytes of valid headers pass the file checks, so each failure comes from the codec.
        const Result r = ConvertBytes(Mp3Bytes(2000), f.driver);
        EXPECT_FALSE(r.ok) << f.what;
        ExpectOneBox(r, f.text);
        EXPECT_EQ(r.calls, f.calls) << f.what;
        EXPECT_FALSE(r.pcmExists) << f.what;
    }
}

TEST(ConvertMp3ToPcm, AnOutputFileThatCannotBeCreatedReleasesEverythingInOrder) {
    FakeDrivers fakes({FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
    ScratchFolder folder;
    WriteBytes(folder.file("in.mp3"), Mp3Bytes(2000));
    // The output path names a folder that doesn't exist.
    const Result r = Convert(folder.file("in.mp3"), 1, false, folder.file("no/such/dir.pcm"));
    EXPECT_FALSE(r.ok);
    ExpectOneBox(r, "VA_RU3: Can't open output file\n");
    // The header is prepared before the output file is opened. Releases run in reverse order of
    // acquisition, and no chunk reaches the codec.
    const std::vector<std::string> calls = {"acmDriverOpen",
                                            "acmStreamOpen",
                                            "acmStreamSize",
                                            "acmStreamPrepareHeader",
                                            "acmStreamUnprepareHeader",
                                            "acmStreamClose",
                                            "acmDriverClose"};
    EXPECT_EQ(r.calls, calls);
    EXPECT_TRUE(fakes.script.chunkSizes.empty());
}

struct ChunkCase {
    std::size_t fileSize;
    std::vector<std::size_t> chunks;
    std::vector<float> progress;
};

TEST(ConvertMp3ToPcm, HandsTheCodecEveryByteIn522ByteChunksThenEndsTheStream) {
    // Progress is the bytes handed over divided by the file size. 1144 bytes gives 522/1144 and
    // then 1044/1144. The last 100 bytes give 1.0. 1044 bytes splits into exactly two chunks with
    // no empty third.
    const ChunkCase cases[] = {
        {1144, {522, 522, 100}, {522.0f / 1144, 1044.0f / 1144, 1.0f}},
        {1044, {522, 522}, {0.5f, 1.0f}},
        {300, {300}, {1.0f}},
    };
    for (const ChunkCase& c : cases) {
        FakeDrivers fakes(
            {FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
        // One stereo frame per chunk, and two more frames released only when the stream is ended.
        fakes.script.pcmPerChunk = {1, 2};
        fakes.script.pcmAtEnd = {3, 4, 5, 6};
        const Result r = ConvertBytes(Mp3Bytes(c.fileSize), 1);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.boxes.empty());
        EXPECT_EQ(fakes.script.chunkSizes, c.chunks) << c.fileSize;
        EXPECT_EQ(fakes.script.finishCalls, 1);
        EXPECT_EQ(r.progress, c.progress) << c.fileSize;
        // One frame per chunk, then the two frames the decoder held at the end.
        std::vector<std::int16_t> expected;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) expected.insert(expected.end(), {1, 2});
        expected.insert(expected.end(), {3, 4, 5, 6});
        EXPECT_EQ(r.pcm, expected) << c.fileSize;
        // The stream gets the Layer-3 source and 16-bit destination of the header.
        EXPECT_EQ(fakes.script.shape.sampleRate, 44100u);
        EXPECT_EQ(fakes.script.shape.channels, 2u);
    }
}

TEST(ConvertMp3ToPcm, ReleasesEverythingInOrderAfterAConversion) {
    FakeDrivers fakes({FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
    fakes.script.pcmPerChunk = {1, 2};
    // 600 bytes splits into chunks of 522 and 78, plus one end call: three conversions. With
    // driver 0, the platform chooses, so there is no driver open or close.
    for (CodecDriverId driver : {CodecDriverId{1}, CodecDriverId{0}}) {
        const Result r = ConvertBytes(Mp3Bytes(600), driver);
        ASSERT_TRUE(r.ok);
        std::vector<std::string> calls = {
            "acmStreamOpen",    "acmStreamSize",    "acmStreamPrepareHeader",   "acmStreamConvert",
            "acmStreamConvert", "acmStreamConvert", "acmStreamUnprepareHeader", "acmStreamClose"};
        if (driver != 0) {
            calls.insert(calls.begin(), "acmDriverOpen");
            calls.push_back("acmDriverClose");
        }
        EXPECT_EQ(r.calls, calls) << "driver " << driver;
    }
}

// A file that decodes to nothing would load as a silent record of no length: it is refused
// once the stream is let go, and its empty PCM file goes too.
TEST(ConvertMp3ToPcm, AFileThatYieldsNoSoundIsRefused) {
    // No PCM is scripted, so every chunk and the end decode to nothing.
    FakeDrivers fakes({FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
    const Result r = ConvertBytes(Mp3Bytes(1200), 1);
    EXPECT_FALSE(r.ok);
    ExpectOneBox(r, "VA_RU3: No sound could be decoded from this file.\n");
    EXPECT_FALSE(r.pcmExists);
    // The refusal comes only after the driver is closed, and the stream was still finished once.
    EXPECT_EQ(r.calls.back(), "acmDriverClose");
    EXPECT_EQ(fakes.script.finishCalls, 1);
}

// Real files: the same refusal on both drivers for a track too short for one frame. (Junk
// whose false frame header names another rate no longer hides the track: see the drivers'
// table.)
TEST(ConvertMp3ToPcm, BothDriversRefuseWhatYieldsNoSound) {
    ScratchFolder folder;
    const Bytes track = ReadBytes(Fixture("stereo44-cbr128.mp3"));
    // Only the first 300 bytes of the track are kept.
    WriteBytes(folder.file("one-header.mp3"), Bytes(track.begin(), track.begin() + 300));
    for (const char* driver : {"mpg123", "FFmpeg"}) {
        for (const std::string& path : {folder.file("one-header.mp3")}) {
            const Result r = Convert(path, DriverNamed(driver));
            EXPECT_FALSE(r.ok) << path << " on " << driver;
            ExpectOneBox(r, "VA_RU3: No sound could be decoded from this file.\n");
            EXPECT_FALSE(r.pcmExists);
        }
    }
}

struct MonoCase {
    const char* what;
    std::uint8_t modeByte;  // 0x64 joint stereo, 0xC4 mono
    bool mixToMono;
    std::vector<std::int16_t> decoded;
    std::vector<std::int16_t> written;
    std::uint32_t channels;
};

TEST(ConvertMp3ToPcm, AveragesTwoChannelsIntoOneWhenAsked) {
    // Averaging divides the sum by 2, truncating toward zero. (-3+0)/2 = -1. (32767+32767)/2 =
    // 32767, which does not wrap. (-32768-32767)/2 = -32767. A mono file stays as it is even when
    // mixing is asked.
    const MonoCase cases[] = {
        {"stereo averaged",
         0x64,
         true,
         {-3, 0, 3, 0, 32767, 32767, -32768, -32767},
         {-1, 1, 32767, -32767},
         1},
        {"stereo kept",
         0x64,
         false,
         {-3, 0, 3, 0, 32767, 32767, -32768, -32767},
         {-3, 0, 3, 0, 32767, 32767, -32768, -32767},
         2},
        {"mono file untouched", 0xC4, true, {5, -7, 32767, -32768}, {5, -7, 32767, -32768}, 1},
    };
    for (const MonoCase& c : cases) {
        FakeDrivers fakes(
            {FakeDriver("fake", codec::ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
        fakes.script.pcmPerChunk = c.decoded;
        // 100 bytes holds one header, which is enough for the mode byte to decide the channels.
        const Result r = ConvertBytes(Mp3Bytes(100, c.modeByte), 1, c.mixToMono);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.pcm, c.written) << c.what;
        // info.channels reports the channels written, not the channels in the file.
        EXPECT_EQ(r.info.channels, c.channels) << c.what;
    }
}

TEST(ConvertMp3ToPcm, AShortWriteIsShownAndTheConversionGoesOn) {
    ScratchFolder folder;
    const std::string pcm = folder.file("short.pcm");
    Result r;
    {
        // The limit applies only inside this block, so the checks below can read the file freely.
        FileSizeLimit limit(64 * 1024);
        r = Convert(Fixture("stereo44-cbr128.mp3"), DriverNamed("mpg123"), false, pcm);
    }
    EXPECT_TRUE(r.ok);
    // Every chunk after the limit fails; the user is told once.
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, "VA_RU3: Can't write to output file\n");
    // The conversion runs to the end despite the failed writes.
    EXPECT_EQ(r.progress.back(), 1.0f);
    EXPECT_LE(std::filesystem::file_size(pcm), 64u * 1024);
}

// Driver 0 lets the platform choose. 132300 frames is 3 s at 44.1 kHz.
TEST(ConvertMp3ToPcm, ARealTrackOnThePlatformsChoiceOfDriverAveragedToMono) {
    const Result stereo = Convert(Fixture("stereo44-cbr128.mp3"), 0, false);
    const Result mono = Convert(Fixture("stereo44-cbr128.mp3"), 0, true);
    ASSERT_TRUE(stereo.ok);
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(stereo.info.channels, 2u);
    EXPECT_EQ(mono.info.channels, 1u);
    ASSERT_EQ(stereo.pcm.size(), 132300u * 2);
    ASSERT_EQ(mono.pcm.size(), 132300u);
    // Every 997th mono sample must equal the truncated average of the stereo pair at 2k and 2k+1.
    for (std::size_t k = 0; k < mono.pcm.size(); k += 997) {
        EXPECT_EQ(mono.pcm[k], (stereo.pcm[2 * k] + stereo.pcm[2 * k + 1]) / 2) << k;
    }
    EXPECT_EQ(stereo.progress.back(), 1.0f);
}

}  // namespace
