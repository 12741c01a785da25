// The MP3 header scanner: where the first frame header is found (past ID3v2 tags, on byte
// boundaries only), what the record and the debug lines say, and how it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kit/DecodeTestSupport.h"
#include "decode/Mp3BitReader.h"
#include "decode/ScanMp3Header.h"
#include "platform/sys/DebugOutput.h"

namespace {

using namespace decodetest;
using Bytes = std::vector<std::uint8_t>;

// What one scan returned: the result, the record it filled and every debug line it wrote.
struct Scan {
    bool found = false;
    Mp3FrameInfo info;
    std::string debug;
};

// Writes the bytes to a scratch file and scans it, with the debug output captured for just that
// call.
Scan ScanBytes(const Bytes& bytes) {
    ScratchFolder folder;
    const std::string path = folder.file("scan.mp3");
    WriteBytes(path, bytes);
    sys::DebugCapture debug;
    Scan scan;
    scan.info.version = 99;  // shows whether a failed scan left the record alone
    scan.found = ScanMp3Header(path, scan.info);
    scan.debug = debug.text();
    return scan;
}

// A 10-byte ID3v2.3 tag header followed by body zero bytes. s0..s3 are the size bytes, seven bits
// each, so (0, 0, 2, 1) gives 2 × 128 + 1 = 257, and a header after the tag starts at 10 + 257 =
// 267. A body that differs from the size makes a tag whose stated length is wrong.
Bytes Id3Tag(std::uint8_t s0, std::uint8_t s1, std::uint8_t s2, std::uint8_t s3, std::size_t body) {
    Bytes tag = {'I', 'D', '3', 3, 0, 0, s0, s1, s2, s3};
    tag.resize(tag.size() + body, 0);
    return tag;
}

// Concatenation for building test files piece by piece: the left operand is taken by value and
// extended.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Third byte 0x90 holds bit-rate index 9 and rate index 0, which ReferenceFrameBytes below maps to
// 128 kbit/s and 44100 Hz. The frame length is 144 × 128000 / 44100 = 417.96, truncated to 417.
// Fourth byte 0x64 holds mode 1, mode extension 2 and the original bit.
TEST(ScanMp3Header, DescribesTheHeaderFFFB9064) {
    const Scan scan = ScanBytes({0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0});
    ASSERT_TRUE(scan.found);
    const Mp3FrameInfo& i = scan.info;
    EXPECT_EQ(i.version, 1);
    EXPECT_EQ(i.layer, 3);
    EXPECT_EQ(i.crcProtected, 0);
    EXPECT_EQ(i.bitRate, 128000u);
    EXPECT_EQ(i.sampleRate, 44100u);
    EXPECT_EQ(i.padding, 0);
    EXPECT_EQ(i.privateBit, 0);
    EXPECT_EQ(i.channelMode, 1);
    EXPECT_EQ(i.modeExtension, 2);
    EXPECT_EQ(i.copyright, 0);
    EXPECT_EQ(i.original, 1);
    EXPECT_EQ(i.emphasis, 0);
    EXPECT_EQ(i.channels, 2u);
    EXPECT_EQ(i.frameLength, 417u);
    EXPECT_EQ(scan.debug,
              "Header found at 0 bytes.\n"
              "MPEG-1 Layer 3 128kbit 44100Hz Joint stereo, Emphasis: None\n");
}

// Headers of other kinds: the fields that change and the header line.
struct HeaderCase {
    const char* what;
    Bytes bytes;
    std::uint8_t version, layer;
    std::uint32_t bitRate, sampleRate, channels, frameLength;
    std::uint8_t crcProtected, emphasis;
    const char* line;
};

// Unusual codes are pinned as they are reported: the MPEG-2.5 sync as version 2, a reserved rate
// index as 44100 Hz, emphasis code 2 with an empty name, and a reserved layer code as layer 4 with
// bit rate and frame length 0. The 48 kHz row shows padding: 144 × 128000 / 48000 = 384, plus one
// gives 385.
const HeaderCase HeaderCases[] = {
    {"MPEG-2.5 sync (11 ones and a zero), mono",
     {0xFF, 0xE3, 0x18, 0xC4},
     2,
     3,
     8000,
     16000,
     1,
     72,
     0,
     0,
     "MPEG-2 Layer 3 8kbit 16000Hz Mono, Emphasis: None\n"},
    {"reserved sample-rate index",
     {0xFF, 0xFB, 0x9C, 0x64},
     1,
     3,
     128000,
     44100,
     2,
     417,
     0,
     0,
     "MPEG-1 Layer 3 128kbit 44100Hz Joint stereo, Emphasis: None\n"},
    {"emphasis code 2",
     {0xFF, 0xFB, 0x90, 0x66},
     1,
     3,
     128000,
     44100,
     2,
     417,
     0,
     2,
     "MPEG-1 Layer 3 128kbit 44100Hz Joint stereo, Emphasis: \n"},
    {"emphasis code 3, dual channel",
     {0xFF, 0xFB, 0x90, 0x87},
     1,
     3,
     128000,
     44100,
     2,
     417,
     0,
     3,
     "MPEG-1 Layer 3 128kbit 44100Hz Dual channel, Emphasis: CCITT j.17\n"},
    {"stereo, CRC, padding, 48 kHz",
     {0xFF, 0xFA, 0x96, 0x05},
     1,
     3,
     128000,
     48000,
     2,
     385,
     1,
     1,
     "MPEG-1 Layer 3 128kbit 48000Hz Stereo, Emphasis: 50/15ms\n"},
    {"mono 32 kHz",
     {0xFF, 0xFB, 0x58, 0xC4},
     1,
     3,
     64000,
     32000,
     1,
     288,
     0,
     0,
     "MPEG-1 Layer 3 64kbit 32000Hz Mono, Emphasis: None\n"},
    {"MPEG-1 Layer I",
     {0xFF, 0xFF, 0x80, 0x04},
     1,
     1,
     256000,
     44100,
     2,
     835,
     0,
     0,
     "MPEG-1 Layer 1 256kbit 44100Hz Stereo, Emphasis: None\n"},
    {"MPEG-1 Layer II",
     {0xFF, 0xFD, 0x80, 0x04},
     1,
     2,
     128000,
     44100,
     2,
     417,
     0,
     0,
     "MPEG-1 Layer 2 128kbit 44100Hz Stereo, Emphasis: None\n"},
    {"MPEG-2 Layer I",
     {0xFF, 0xF7, 0xE4, 0x04},
     2,
     1,
     256000,
     24000,
     2,
     1536,
     0,
     0,
     "MPEG-2 Layer 1 256kbit 24000Hz Stereo, Emphasis: None\n"},
    {"MPEG-2 Layer II",
     {0xFF, 0xF5, 0x80, 0x04},
     2,
     2,
     64000,
     22050,
     2,
     417,
     0,
     0,
     "MPEG-2 Layer 2 64kbit 22050Hz Stereo, Emphasis: None\n"},
    {"free format",
     {0xFF, 0xFB, 0x00, 0x44},
     1,
     3,
     0,
     44100,
     2,
     0,
     0,
     0,
     "MPEG-1 Layer 3 0kbit 44100Hz Joint stereo, Emphasis: None\n"},
    {"reserved layer code: bit rate 0",
     {0xFF, 0xF9, 0x90, 0x64},
     1,
     4,
     0,
     44100,
     2,
     0,
     0,
     0,
     "MPEG-1 Layer 4 0kbit 44100Hz Joint stereo, Emphasis: None\n"},
    {"reserved layer code, MPEG-2: bit rate 0",
     {0xFF, 0xF1, 0x90, 0x64},
     2,
     4,
     0,
     22050,
     2,
     0,
     0,
     0,
     "MPEG-2 Layer 4 0kbit 22050Hz Joint stereo, Emphasis: None\n"},
};

class HeaderKinds : public ::testing::TestWithParam<HeaderCase> {};

// Each row is alone in a file, so its header is at offset 0, and the debug text must be exactly
// the found line followed by the row's description line.
TEST_P(HeaderKinds, AreDescribed) {
    const HeaderCase& c = GetParam();
    const Scan scan = ScanBytes(c.bytes);
    ASSERT_TRUE(scan.found) << c.what;
    EXPECT_EQ(scan.info.version, c.version) << c.what;
    EXPECT_EQ(scan.info.layer, c.layer) << c.what;
    EXPECT_EQ(scan.info.bitRate, c.bitRate) << c.what;
    EXPECT_EQ(scan.info.sampleRate, c.sampleRate) << c.what;
    EXPECT_EQ(scan.info.channels, c.channels) << c.what;
    EXPECT_EQ(scan.info.frameLength, c.frameLength) << c.what;
    EXPECT_EQ(scan.info.crcProtected, c.crcProtected) << c.what;
    EXPECT_EQ(scan.info.emphasis, c.emphasis) << c.what;
    EXPECT_EQ(scan.debug, std::string("Header found at 0 bytes.\n") + c.line) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderKinds, ::testing::ValuesIn(HeaderCases));

// Where the header is found.
struct PlaceCase {
    const char* what;
    Bytes bytes;
    // The byte offset that the first debug line must name.
    int offset;
};

// Only the four header bytes: with no room for a next header after them, the candidate is not
// checked against one and stands.
const Bytes Frame = {0xFF, 0xFB, 0x90, 0x64};

// A sync run counts only if it starts on a byte boundary. In {0x00, 0xFF, 0xFF, 0x90, 0x64} the
// ones start at bit 8 and run on past twelve, so the header is reported at byte 1; in {0x0F, 0xFF,
// 0x00} twelve ones start at bit 4 and are ignored. Tags are skipped by their size, so FF bytes in
// a tag's body never sync.
const PlaceCase PlaceCases[] = {
    {"after an ID3v2 tag of 257 bytes", Id3Tag(0, 0, 2, 1, 257) + Frame, 267},
    {"after two tags", Id3Tag(0, 0, 0, 5, 5) + Id3Tag(0, 0, 1, 0, 128) + Frame, 153},
    {"after a tag that is not at the start", Bytes{0x12, 0x34} + Id3Tag(0, 0, 0, 20, 20) + Frame,
     32},
    {"12 ones off a byte boundary are no sync", Bytes{0x0F, 0xFF, 0x00} + Frame, 3},
    {"a one off the boundary starts no run", Bytes{0x01} + Frame, 1},
    {"a run of ones that starts on a boundary goes on", Bytes{0x00, 0xFF, 0xFF, 0x90, 0x64}, 1},
    {"a tag's bytes look like syncs but are skipped",
     Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF} + Frame, 14},
    {"a lone \"ID\" is plain data", Bytes{'I', 'D', 0x00} + Frame, 3},
};

class HeaderPlaces : public ::testing::TestWithParam<PlaceCase> {};

// Only the first debug line is compared, so the same check serves both the placement table and the
// confirmation table.
TEST_P(HeaderPlaces, AreReportedInBytes) {
    const PlaceCase& c = GetParam();
    const Scan scan = ScanBytes(c.bytes);
    ASSERT_TRUE(scan.found) << c.what;
    EXPECT_EQ(scan.debug.substr(0, scan.debug.find('\n') + 1),
              "Header found at " + std::to_string(c.offset) + " bytes.\n")
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderPlaces, ::testing::ValuesIn(PlaceCases));

// A header candidate is confirmed as MP3 readers confirm one: where the file holds a next
// frame, a header of the same version, layer and sample rate must stand one frame length on.
// A candidate that fails is skipped, and the search goes on from the byte after its first.
Bytes Zeros(std::size_t n) {
    return Bytes(n, 0);
}
// Filler of 'j' bytes, none of which can start a sync.
Bytes Text(std::size_t n) {
    return Bytes(n, 'j');
}
const Bytes False48k = {0xFF, 0xFB, 0x94, 0x44};  // 128 kbit/s at 48 kHz: 384-byte frames
const Bytes Track44k = {0xFF, 0xFB, 0x90, 0x64};  // 128 kbit/s at 44.1 kHz: 417-byte frames

// In the first case the false 48 kHz header at 50 needs a header at 50 + 384 = 434, which lies in
// the junk, so it falls. The search resumes at 51 and reaches Track44k at 50 + 4 + 400 = 454,
// which the header at 454 + 417 = 871 confirms. In the second case a header is at 434, but its
// rate bits differ, so the false one still falls. A next header at another layer fails the first
// candidate, and the one at 417 stands with nothing after it.
const PlaceCase ConfirmCases[] = {
    {"a false 48 kHz sync in junk, more junk one frame on",
     Text(50) + False48k + Text(400) + Track44k + Zeros(413) + Track44k, 454},
    {"a false sync one frame before the track's header, which is at another rate",
     Text(50) + False48k + Zeros(380) + Track44k + Zeros(413) + Track44k, 434},
    {"a false header whose first byte is followed by the real one's",
     Bytes{0xFF, 0xFB, 0x94, 0xFF, 0xFB, 0x90, 0x64} + Zeros(413) + Track44k, 3},
    {"two frames in a row: the first stands", Track44k + Zeros(413) + Track44k, 0},
    {"a file of one frame: as before", Track44k + Zeros(413), 0},
    {"a frame, then less than a header", Track44k + Zeros(416), 0},
    {"one frame, then an ID3v1 tag", Track44k + Zeros(413) + Bytes{'T', 'A', 'G'} + Zeros(125), 0},
    {"free format: no length in the header to check", Bytes{0xFF, 0xFB, 0x04, 0x64} + Zeros(900),
     0},
    {"the next header at another layer", Track44k + Zeros(413) + Bytes{0xFF, 0xFD, 0x90, 0x64},
     417},
    // Frame lengths of each kind: the next header exactly one frame on confirms (0); a byte
    // further, the first candidate falls and the second, with no frame after it, stands.
    {"MPEG-1 Layer III, padded: 418 bytes", Bytes{0xFF, 0xFB, 0x92, 0x64} + Zeros(414) + Track44k,
     0},
    {"MPEG-1 Layer III, a byte too far", Bytes{0xFF, 0xFB, 0x92, 0x64} + Zeros(415) + Track44k,
     419},
    {"MPEG-1 Layer I, 288 kbit/s: 312 bytes",
     Bytes{0xFF, 0xFF, 0x90, 0x04} + Zeros(308) + Bytes{0xFF, 0xFF, 0x90, 0x04}, 0},
    {"MPEG-1 Layer I, a byte too far",
     Bytes{0xFF, 0xFF, 0x90, 0x04} + Zeros(309) + Bytes{0xFF, 0xFF, 0x90, 0x04}, 313},
    {"MPEG-1 Layer II, 160 kbit/s: 522 bytes",
     Bytes{0xFF, 0xFD, 0x90, 0x04} + Zeros(518) + Bytes{0xFF, 0xFD, 0x90, 0x04}, 0},
    {"MPEG-1 Layer II, a byte too far",
     Bytes{0xFF, 0xFD, 0x90, 0x04} + Zeros(519) + Bytes{0xFF, 0xFD, 0x90, 0x04}, 523},
    {"MPEG-2 Layer III, 64 kbit/s at 22.05 kHz: 208 bytes",
     Bytes{0xFF, 0xF3, 0x80, 0xC4} + Zeros(204) + Bytes{0xFF, 0xF3, 0x80, 0xC4}, 0},
    {"MPEG-2 Layer III, a byte too far",
     Bytes{0xFF, 0xF3, 0x80, 0xC4} + Zeros(205) + Bytes{0xFF, 0xF3, 0x80, 0xC4}, 209},
    {"MPEG-2.5 Layer III, 8 kbit/s at 8 kHz: 72 bytes",
     Bytes{0xFF, 0xE3, 0x18, 0xC4} + Zeros(68) + Bytes{0xFF, 0xE3, 0x18, 0xC4}, 0},
    {"MPEG-2.5 Layer III, a byte too far",
     Bytes{0xFF, 0xE3, 0x18, 0xC4} + Zeros(69) + Bytes{0xFF, 0xE3, 0x18, 0xC4}, 73},
};

// The same test body runs over the confirmation table under its own prefix.
INSTANTIATE_TEST_SUITE_P(Confirmed, HeaderPlaces, ::testing::ValuesIn(ConfirmCases));

// The real file: 3000 bytes of junk whose one false sync, 48 kHz, stands 384 bytes before the
// track's first frame; the header found is the track's own.
TEST(ScanMp3Header, FindsTheTrackBehindJunkWithAFalseSync) {
    // Both fixtures must be scanned to the 44.1 kHz track at offset 3000, not stop at the false
    // sync inside the junk.
    for (const char* name : {"stereo44-6s-false-sync.mp3", "stereo44-false-sync.mp3"}) {
        sys::DebugCapture debug;
        Mp3FrameInfo info;
        ASSERT_TRUE(ScanMp3Header(Fixture(name), info)) << name;
        EXPECT_EQ(info.sampleRate, 44100u) << name;
        EXPECT_EQ(debug.text().substr(0, debug.text().find('\n') + 1),
                  "Header found at 3000 bytes.\n")
            << name;
    }
}

// The tag is 10 + 257 = 267 bytes, or 2136 bits. The reader hands out 'I' and 'D' bit by bit, then
// jumps the whole tag on the next read, and bitCount counts the bits jumped: the 17th read returns
// bit 2136 and leaves the count at 2137.
TEST(Mp3BitReader, CountsTheSkippedTagInItsBitOffset) {
    ScratchFolder folder;
    const std::string path = folder.file("tag.mp3");
    WriteBytes(path, Id3Tag(0, 0, 2, 1, 257) + Frame);
    Mp3BitReader reader;
    ASSERT_TRUE(reader.open(path));
    for (int i = 0; i < 16; ++i) reader.readBit();  // 'I' and 'D' go out as bits
    EXPECT_EQ(reader.bitCount(), 16u);
    EXPECT_EQ(reader.readBit(), 1);  // the first bit of FF after the tag
    EXPECT_EQ(reader.bitCount(), 2137u);
    // close may be called twice and succeeds both times; a read after it returns -1.
    EXPECT_TRUE(reader.close());
    EXPECT_TRUE(reader.close());
    EXPECT_EQ(reader.readBit(), -1);
}

// 0xA5 is 10100101, handed out most significant bit first; the ninth read is past the file's end
// and returns -1.
TEST(Mp3BitReader, HandsOutBitsMostSignificantFirstThenEnds) {
    ScratchFolder folder;
    const std::string path = folder.file("bits");
    WriteBytes(path, {0xA5});
    Mp3BitReader reader;
    ASSERT_TRUE(reader.open(path));
    std::string bits;
    for (int i = 0; i < 9; ++i) bits += std::to_string(reader.readBit());
    EXPECT_EQ(bits, "10100101-1");
    // A failed open returns false, here on a reader that was opened before.
    EXPECT_FALSE(reader.open(folder.file("missing")));
}

// Failures: nothing found, the record untouched, the reason on the debug output.
struct FailCase {
    const char* what;
    Bytes bytes;
    const char* debug;
};

// The found line can come before the failure: a sync at 0 is reported even when the file ends
// before the header's four bytes are complete. A tag whose size reaches past the end hides the
// frame written behind it, which is never found.
const FailCase FailCases[] = {
    {"empty file", {}, "Can't find MP3 header!\n"},
    {"all zero bytes", Bytes(4096, 0), "Can't find MP3 header!\n"},
    {"the file ends inside the header",
     {0xFF, 0xFB, 0x90},
     "Header found at 0 bytes.\nCan't find MP3 header!\n"},
    {"a sync and nothing more", {0xFF, 0xF0}, "Header found at 0 bytes.\nCan't find MP3 header!\n"},
    {"a tag size past the end of the file", Id3Tag(0x7F, 0x7F, 0x7F, 0x7F, 8) + Frame,
     "Can't find MP3 header!\n"},
    {"a tag cut inside its size bytes", {'I', 'D', '3', 3, 0, 0, 0, 1}, "Can't find MP3 header!\n"},
    {"a tag that fills the file", Id3Tag(0, 0, 0, 4, 4), "Can't find MP3 header!\n"},
};

class ScanFailures : public ::testing::TestWithParam<FailCase> {};

// A failed scan must leave the record alone: the 99 set by ScanBytes is still there.
TEST_P(ScanFailures, ReportTheirReason) {
    const FailCase& c = GetParam();
    const Scan scan = ScanBytes(c.bytes);
    EXPECT_FALSE(scan.found) << c.what;
    EXPECT_EQ(scan.info.version, 99) << c.what;
    EXPECT_EQ(scan.debug, c.debug) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ScanFailures, ::testing::ValuesIn(FailCases));

// A file that cannot be opened gets its own message, distinct from a file with no header.
TEST(ScanMp3Header, AMissingFileCannotBeOpened) {
    ScratchFolder folder;
    sys::DebugCapture debug;
    Mp3FrameInfo info;
    EXPECT_FALSE(ScanMp3Header(folder.file("nothing-here.mp3"), info));
    EXPECT_EQ(debug.text(), "Can't open MP3 file!\n");
}

// Row 14 holds 448, 384, 320, 256 and 160, the index-14 values of kbit in ReferenceFrameBytes in
// row order; rows 0 and 15 are zero in all six columns.
TEST(ScanMp3Header, TheTablesHoldTheStandardRates) {
    EXPECT_EQ(BitRateTable[14][0], 448);
    EXPECT_EQ(BitRateTable[14][1], 384);
    EXPECT_EQ(BitRateTable[14][2], 320);
    EXPECT_EQ(BitRateTable[14][3], 256);
    EXPECT_EQ(BitRateTable[14][4], 160);
    EXPECT_EQ(BitRateTable[9][3], 144);
    EXPECT_EQ(BitRateTable[1][5], 8);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(BitRateTable[0][column], 0);
        EXPECT_EQ(BitRateTable[15][column], 0);
    }
    EXPECT_EQ(SampleRateTable[3], 0u);
    EXPECT_EQ(SampleRateTable[6], 32000u);
}

}  // namespace

namespace {

// The frame length that a reader gives the 4 bytes at h (0: none to check).
std::size_t ReferenceFrameBytes(const std::uint8_t* h) {
    // Header fields as bit codes: version 3 is MPEG-1, 2 is MPEG-2, 0 is MPEG-2.5 and 1 is
    // reserved; layer 3 is Layer I, 2 is Layer II, 1 is Layer III and 0 is reserved. Reserved
    // codes, bit-rate indexes 0 and 15 and rate index 3 give 0, so the candidate stands unchecked.
    const int version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    const int bitIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3) return 0;
    static const int kbit[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int hz[4][3] = {
        {11025, 12000, 8000}, {}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int mpeg1 = version == 3 ? 1 : 0;
    const int bits = kbit[1 - mpeg1][3 - layer][bitIndex] * 1000;
    // hz is indexed by the version code itself; its empty row 1 is never reached, since version 1
    // returned above.
    const int rate = hz[version][rateIndex];
    if (layer == 3) return static_cast<std::size_t>((12 * bits / rate + pad) * 4);
    // Layer III outside MPEG-1 uses 72 and everything else 144. MPEG-2 Layer III at 64 kbit/s and
    // 22050 Hz gives 72 × 64000 / 22050 = 208, and MPEG-1 Layer II at 160 kbit/s and 44100 Hz
    // gives 522. Padding adds one byte.
    return static_cast<std::size_t>((layer == 1 && !mpeg1 ? 72 : 144) * bits / rate + pad);
}

// A reference for the scanner, which steps over whole bytes: the sync search read bit by bit,
// the way the reader hands bits out, each candidate then checked against the file's bytes as
// they are. The header's byte offset, or -1.
long ReferenceConfirmedOffset(const std::string& path, const Bytes& bytes) {
    // Works on the reader's bit stream, so tags are skipped as the reader skips them. When a
    // candidate falls, the file is reopened and read forward to the next byte.
    Mp3BitReader reader;
    if (!reader.open(path)) return -1;
    for (;;) {
        std::uint32_t run = 0;
        for (;;) {
            // A run may start only on a byte boundary, but once started it goes on across
            // boundaries.
            const bool aligned = reader.bitCount() % 8 == 0;
            const int bit = reader.readBit();
            if (bit < 0) return -1;
            if (bit == 1 && (aligned || run > 0)) {
                if (++run == 12) break;
            } else if (bit == 0) {
                // Eleven ones and then a zero also sync, the MPEG-2.5 form; a zero after a shorter
                // run resets it.
                if (run >= 11) break;
                run = 0;
            }
        }
        // Either way the 12 bits just read began the header, so bitCount - 12 is its first bit: a
        // run from bit 8 ends at count 20, giving byte 1.
        const std::size_t at = (reader.bitCount() - 12) / 8;
        const std::size_t length = at + 4 <= bytes.size() ? ReferenceFrameBytes(&bytes[at]) : 0;
        const std::size_t next = at + length;
        // A candidate with no length to check, or with no room for four bytes where its next frame
        // would start, stands as it is.
        bool stands = length == 0 || next + 4 > bytes.size();
        if (!stands) {
            const std::uint8_t* n = &bytes[next];
            // The next frame is confirmed by a tag right after it ('TAG', 'ID3', 'APET' or 'LYRI')
            // or by a header with at least eleven sync ones and the same version, layer and
            // rate-index bits.
            stands =
                (n[0] == 'T' && n[1] == 'A' && n[2] == 'G') ||
                (n[0] == 'I' && n[1] == 'D' && n[2] == '3') || std::equal(n, n + 4, "APET") ||
                std::equal(n, n + 4, "LYRI") ||
                (n[0] == 0xFF && (n[1] & 0xE0) == 0xE0 && (n[1] & 0x1E) == (bytes[at + 1] & 0x1E) &&
                 (n[2] & 0x0C) == (bytes[at + 2] & 0x0C));
        }
        if (stands) {
            // The rest of the 32-bit header must be in the file or nothing is found, matching the
            // scanner's failure when the file ends inside a header.
            for (int i = 0; i < 20; ++i)
                if (reader.readBit() < 0) return -1;
            return static_cast<long>(at);
        }
        // Again from the byte after the candidate's first.
        reader.open(path);
        while (reader.bitCount() < 8 * (at + 1))
            if (reader.readBit() < 0) return -1;
    }
}

// The offset from the 'Header found at' line, or -1 when the scan failed or wrote no such line;
// stol stops at the space after the number.
long ScannedOffset(const Scan& scan) {
    const std::string key = "Header found at ";
    const std::size_t at = scan.debug.find(key);
    if (!scan.found || at == std::string::npos) return -1;
    return std::stol(scan.debug.substr(at + key.size()));
}

}  // namespace

// Random bytes rich in the values that matter (FF, E0..FF, "ID3" with small tags): the
// scanner finds the same header as a search bit by bit that checks each candidate's next
// frame, or none where it finds none.
TEST(ScanMp3Header, StepsOverBytesExactlyAsTheBitSearchWould) {
    // A fixed linear congruential generator, so the 400 rounds are the same on every run; each
    // call gives 15 bits.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // Picks 0 to 10 take one of these 11 bytes, 11 to 14 a random byte, and 15 a small ID3 tag
    // header.
    const std::uint8_t common[] = {0xFF, 0xFF, 0xE0, 0xEF, 0xF0, 0xDF, 0x7F, 'I', 'D', '3', 0};
    ScratchFolder folder;
    const std::string path = folder.file("random.mp3");
    for (int round = 0; round < 400; ++round) {
        Bytes bytes;
        // Files of 1 to 300 bytes.
        const std::size_t size = 1 + next() % 300;
        while (bytes.size() < size) {
            const unsigned pick = next() % 16;
            if (pick < std::size(common)) {
                bytes.push_back(common[pick]);
            } else if (pick == 15) {
                // A tag of up to 40 bytes, its size sometimes reaching past the end.
                const Bytes tag = {'I', 'D', '3', 4, 0,
                                   0,   0,   0,   0, static_cast<std::uint8_t>(next() % 40)};
                // The tag's last size byte is 0 to 39 while the rest of the file may be shorter,
                // so some tags reach past the end.
                bytes.insert(bytes.end(), tag.begin(), tag.end());
            } else {
                bytes.push_back(static_cast<std::uint8_t>(next()));
            }
        }
        WriteBytes(path, bytes);
        // The reference reads the same file before the scan does.
        const long expected = ReferenceConfirmedOffset(path, bytes);
        Scan scan;
        // Captured for the scan alone, so ScannedOffset sees only its lines.
        sys::DebugCapture debug;
        scan.found = ScanMp3Header(path, scan.info);
        scan.debug = debug.text();
        EXPECT_EQ(ScannedOffset(scan), expected) << "round " << round;
    }
}

// Only a regular file is read: a device that never ends, a FIFO that nobody writes (its open
// would wait for a writer) and a directory are refused at once.
TEST(ScanMp3Header, RefusesWhatIsNoRegularFileWithoutReadingIt) {
    ScratchFolder folder;
    const std::string fifo = folder.file("pipe.mp3");
    // A FIFO with no writer: opening it for reading would wait until a writer opens it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(folder.file("folder.mp3"));
    for (const std::string& path :
         {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, folder.file("folder.mp3")}) {
        sys::DebugCapture debug;
        Mp3FrameInfo info;
        EXPECT_FALSE(ScanMp3Header(path, info)) << path;
        EXPECT_EQ(debug.text(), "Can't open MP3 file!\n") << path;
    }
}

// A long file of zeros is searched to its end and refused; a header behind them is found.
TEST(ScanMp3Header, SearchesALongStretchOfZerosToTheHeaderBehindIt) {
    ScratchFolder folder;
    const std::string path = folder.file("zeros.mp3");
    // 40 MiB, 41943040 bytes.
    const std::size_t zeros = 40u << 20;
    {
        std::ofstream out(path, std::ios::binary);
        // Seeking past the end and then writing one byte makes a file of 41943041 bytes, all of
        // them zero.
        out.seekp(static_cast<std::streamoff>(zeros));
        out.put(0);
    }
    sys::DebugCapture debug;
    Mp3FrameInfo info;
    EXPECT_FALSE(ScanMp3Header(path, info));
    EXPECT_EQ(debug.text(), "Can't find MP3 header!\n");
    {
        // Opening with in as well as out keeps the file rather than truncating it, so the header
        // overwrites the last zero at offset 41943040 and the file grows by three bytes.
        std::ofstream out(path, std::ios::binary | std::ios::in);
        out.seekp(static_cast<std::streamoff>(zeros));
        const char header[] = {'\xFF', '\xFB', '\x90', '\x64'};
        out.write(header, 4);
    }
    // Emptied so that the text holds only the second scan's lines.
    debug.clear();
    ASSERT_TRUE(ScanMp3Header(path, info));
    EXPECT_NE(debug.text().find("Header found at " + std::to_string(zeros) + " bytes.\n"),
              std::string::npos);
    // The record is filled from the header at the end, whose third byte 0x90 gives 128 kbit/s.
    EXPECT_EQ(info.bitRate, 128000u);
}
