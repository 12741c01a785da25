// Conversion streams of the codec manager: formats a driver can't take, whole frames that
// never overrun the destination, what does not fit waiting for the next call, and handles.
#include <gtest/gtest.h>

#include "kit/FakeDriver.h"

namespace {

using namespace decodetest;
using namespace codec;

// Builds a valid MPEG-1 Layer III source with the given channels and rate. The tests then change
// single fields to make each invalid source.
MPEGLAYER3WAVEFORMAT Layer3(std::uint16_t channels, std::uint32_t rate) {
    MPEGLAYER3WAVEFORMAT f;
    // The fields in order are tag, channels, rate, 16384 average bytes per second, block align 1,
    // 0 bits per sample, and cbSize. cbSize counts the Layer-3 fields after wfx; the "no Layer-3
    // fields" case sets it to 0.
    f.wfx = {WAVE_FORMAT_MPEGLAYER3, channels, rate, 16384, 1, 0, MpegLayer3ExtraBytes};
    f.wID = MPEGLAYER3_ID_MPEG;
    f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    f.nBlockSize = 522;
    f.nFramesPerBlock = 1;
    f.nCodecDelay = 1393;
    return f;
}

// Builds 16-bit interleaved PCM. For stereo, align = 2 × 2 = 4 bytes per frame, so 44100 Hz gives
// 176400 bytes per second.
WAVEFORMATEX Pcm(std::uint16_t channels, std::uint32_t rate) {
    const auto align = static_cast<std::uint16_t>(channels * 2);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
}

TEST(ConversionStream, FormatsOutsideMp3ToPcmAreNotPossible) {
    struct Case {
        const char* what;
        MPEGLAYER3WAVEFORMAT source;
        WAVEFORMATEX destination;
        std::uint32_t result;
    };
    MPEGLAYER3WAVEFORMAT pcmSource = Layer3(2, 44100);
    pcmSource.wfx.wFormatTag = WAVE_FORMAT_PCM;
    MPEGLAYER3WAVEFORMAT noExtra = Layer3(2, 44100);
    noExtra.wfx.cbSize = 0;
    WAVEFORMATEX eightBit = Pcm(2, 44100);
    eightBit.wBitsPerSample = 8;
    // Only an MP3 source with its Layer-3 fields is accepted, and only into 16-bit PCM of the same
    // rate and channel count. 44000 Hz is refused because it is not an MPEG rate. Three channels
    // is refused even when both sides match.
    const Case cases[] = {
        {"MP3 to PCM", Layer3(2, 44100), Pcm(2, 44100), MMSYSERR_NOERROR},
        {"mono 32 kHz", Layer3(1, 32000), Pcm(1, 32000), MMSYSERR_NOERROR},
        {"PCM source", pcmSource, Pcm(2, 44100), ACMERR_NOTPOSSIBLE},
        {"no Layer-3 fields", noExtra, Pcm(2, 44100), ACMERR_NOTPOSSIBLE},
        {"rate change", Layer3(2, 44100), Pcm(2, 48000), ACMERR_NOTPOSSIBLE},
        {"channel change", Layer3(2, 44100), Pcm(1, 44100), ACMERR_NOTPOSSIBLE},
        {"8-bit PCM", Layer3(2, 44100), eightBit, ACMERR_NOTPOSSIBLE},
        {"no MPEG rate", Layer3(2, 44000), Pcm(2, 44000), ACMERR_NOTPOSSIBLE},
        {"three channels", Layer3(3, 44100), Pcm(3, 44100), ACMERR_NOTPOSSIBLE},
    };
    // The same on both real drivers.
    for (DriverId id : {DriverId{1}, DriverId{2}}) {
        DriverHandle driver = nullptr;
        ASSERT_EQ(acmDriverOpen(&driver, id, 0), MMSYSERR_NOERROR);
        for (const Case& c : cases) {
            StreamHandle stream = nullptr;
            EXPECT_EQ(
                acmStreamOpen(&stream, driver, &c.source.wfx, &c.destination, nullptr, 0, 0, 0),
                c.result)
                << c.what << " on driver " << id;
            // Refused opens leave stream null, so only a stream that was actually handed out is
            // closed.
            if (stream != nullptr) {
                EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
            }
        }
        EXPECT_EQ(acmDriverClose(driver, 0), MMSYSERR_NOERROR);
        // Closing the same handle a second time gives INVALHANDLE, because the first close makes
        // the handle unknown.
        EXPECT_EQ(acmDriverClose(driver, 0), MMSYSERR_INVALHANDLE);
    }
}

TEST(ConversionStream, BadArgumentsGiveTheirCodes) {
    const MPEGLAYER3WAVEFORMAT source = Layer3(2, 44100);
    const WAVEFORMATEX destination = Pcm(2, 44100);
    StreamHandle stream = nullptr;
    DriverHandle driver = nullptr;
    // Driver id 0 cannot be opened directly, nonzero open flags are refused, and a null
    // out-pointer is a parameter error. The stream open with a null driver fails here only on its
    // flag or its missing source.
    EXPECT_EQ(acmDriverOpen(&driver, 0, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(acmDriverOpen(&driver, 1, 1), MMSYSERR_INVALFLAG);
    EXPECT_EQ(acmDriverOpen(nullptr, 1, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &destination, nullptr, 0, 0, 1),
              MMSYSERR_INVALFLAG);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, nullptr, &destination, nullptr, 0, 0, 0),
              MMSYSERR_INVALPARAM);
    // The address of a local cast to a handle was never returned by an open, so lookup rejects it,
    // both as a driver and as a stream.
    auto* madeUp = reinterpret_cast<DriverHandle>(&stream);
    EXPECT_EQ(acmStreamOpen(&stream, madeUp, &source.wfx, &destination, nullptr, 0, 0, 0),
              MMSYSERR_INVALHANDLE);
    EXPECT_EQ(acmStreamClose(reinterpret_cast<StreamHandle>(&stream), 0), MMSYSERR_INVALHANDLE);
}

TEST(ConversionStream, HandsOutWholeFramesThatFitAndKeepsTheRestForLater) {
    FakeDrivers fakes({FakeDriver("fake", ACMDRIVERDETAILS_SUPPORTF_CODEC, FakeMp3Tags)});
    // Every chunk decodes to 5 stereo frames; the end brings 1 more.
    fakes.script.pcmPerChunk = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    fakes.script.pcmAtEnd = {6, 6};
    const MPEGLAYER3WAVEFORMAT source = Layer3(2, 44100);
    const WAVEFORMATEX destination = Pcm(2, 44100);
    StreamHandle stream = nullptr;
    // A null driver lets the manager choose one; with only the fake installed, that is the fake.
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &destination, nullptr, 0, 0, 0),
              MMSYSERR_NOERROR);
    std::uint32_t size = 0;
    // With the SOURCE flag, the call gives the destination bytes that 522 source bytes can need.
    // 24 × 1152 × 4 = 110592 bytes.
    EXPECT_EQ(acmStreamSize(stream, 522, &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_GE(size, 24u * 1152 * 4);  // the frames 522 bytes of the smallest frames hold

    std::uint8_t in[10] = {};
    std::uint8_t out[64] = {};
    ACMSTREAMHEADER header;
    header.cbStruct = sizeof header;
    header.pbSrc = in;
    header.cbSrcLength = sizeof in;
    header.pbDst = out;
    header.cbDstLength = 14;  // room for 3.5 frames: 3 go out
    // Converting is refused until the header is prepared.
    EXPECT_EQ(acmStreamConvert(stream, &header, ACM_STREAMCONVERTF_BLOCKALIGN), ACMERR_UNPREPARED);
    ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);

    std::vector<std::uint32_t> used;
    std::vector<std::int16_t> firsts;
    // Each call must consume all of its source. It records the bytes written and the first
    // little-endian sample written, or 0 when nothing was written.
    auto convert = [&](std::uint32_t sourceBytes, std::uint32_t flags) {
        header.cbSrcLength = sourceBytes;
        ASSERT_EQ(acmStreamConvert(stream, &header, flags), MMSYSERR_NOERROR);
        EXPECT_EQ(header.cbSrcLengthUsed, sourceBytes);
        used.push_back(header.cbDstLengthUsed);
        firsts.push_back(header.cbDstLengthUsed ? std::int16_t(out[0] | out[1] << 8) : 0);
    };
    convert(10, ACM_STREAMCONVERTF_BLOCKALIGN);  // 5 decoded, 3 out, 2 wait
    convert(10, ACM_STREAMCONVERTF_BLOCKALIGN);  // 2 + 5 decoded, 3 out, 4 wait
    const std::uint32_t end = ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_END;
    convert(0, end);  // 4 + 1 at the end: 3 out
    convert(0, end);  // 2 out
    convert(0, end);  // nothing left
    EXPECT_EQ(used, (std::vector<std::uint32_t>{12, 12, 12, 8, 0}));
    // Traced: frames 1,2,3 go out first; then 4,5,1; then at the end 2,3,4 (leaving 5,6); then 5,6
    // (8 bytes); then nothing.
    EXPECT_EQ(firsts, (std::vector<std::int16_t>{1, 4, 2, 5, 0}));
    // The END flag is given three times, but the decoder is finished only once.
    EXPECT_EQ(fakes.script.finishCalls, 1);
    EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
}

TEST(ConversionStream, FormatTagDetailsByIndex) {
    DriverHandle driver = nullptr;
    ASSERT_EQ(acmDriverOpen(&driver, 1, 0), MMSYSERR_NOERROR);
    ACMDRIVERDETAILSA details;
    details.cbStruct = sizeof details;
    ASSERT_EQ(acmDriverDetailsA(1, &details, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(details.fdwSupport & ACMDRIVERDETAILS_SUPPORTF_CODEC, 1u);
    std::vector<std::uint32_t> tags;
    // The loop runs one index past the count on purpose, to reach the refused case.
    for (std::uint32_t i = 0; i <= details.cFormatTags; ++i) {
        // Zeroed first, so the check on a failed query can compare dwFormatTag with 0.
        ACMFORMATTAGDETAILSA tag{};
        tag.cbStruct = sizeof tag;
        tag.dwFormatTagIndex = i;
        const std::uint32_t result =
            acmFormatTagDetailsA(driver, &tag, ACM_FORMATTAGDETAILSF_INDEX);
        if (i < details.cFormatTags) {
            EXPECT_EQ(result, MMSYSERR_NOERROR);
            tags.push_back(tag.dwFormatTag);
        } else {
            EXPECT_EQ(result, MMSYSERR_INVALPARAM);
            EXPECT_EQ(tag.dwFormatTag, 0u);  // a failed query leaves the zeroed details
        }
    }
    EXPECT_EQ(tags, (std::vector<std::uint32_t>{WAVE_FORMAT_PCM, WAVE_FORMAT_MPEGLAYER3}));
    // A cbStruct of 4 is too small for the details, so the query is refused.
    details.cbStruct = 4;
    EXPECT_EQ(acmDriverDetailsA(1, &details, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(acmDriverClose(driver, 0), MMSYSERR_NOERROR);
}

}  // namespace
