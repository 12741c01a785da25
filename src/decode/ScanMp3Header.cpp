#include "decode/ScanMp3Header.h"

#include <cstdio>
#include <cstring>

#include "decode/Mp3BitReader.h"
#include "platform/sys/DebugOutput.h"

const std::uint16_t BitRateTable[16][6] = {
    {0, 0, 0, 0, 0, 0},
    {32, 32, 32, 32, 8, 8},
    {64, 48, 40, 48, 16, 16},
    {96, 56, 48, 56, 24, 24},
    {128, 64, 56, 64, 32, 32},
    {160, 80, 64, 80, 40, 40},
    {192, 96, 80, 96, 48, 48},
    {224, 112, 96, 112, 56, 56},
    {256, 128, 112, 128, 64, 64},
    {288, 160, 128, 144, 80, 80},
    {320, 192, 160, 160, 96, 96},
    {352, 224, 192, 176, 112, 112},
    {384, 256, 224, 192, 128, 128},
    {416, 320, 256, 224, 144, 144},
    {448, 384, 320, 256, 160, 160},
    {0, 0, 0, 0, 0, 0},
};

const std::uint32_t SampleRateTable[8] = {22050, 24000, 16000, 0, 44100, 48000, 32000, 0};

const char* const ChannelModeNames[4] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};
const char* const EmphasisNames[4] = {"None", "50/15ms", "", "CCITT j.17"};

namespace {

void Debug(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    sys::OutputDebugText(text);
}

// The next `width` bits as an unsigned number, most significant first; false at the end.
bool ReadBits(Mp3BitReader& reader, unsigned width, std::uint32_t& value) {
    value = 0;
    for (unsigned i = 0; i < width; ++i) {
        int bit = reader.readBit();
        if (bit < 0) return false;
        value = (value << 1) | static_cast<std::uint32_t>(bit);
    }
    return true;
}

// Reads up to and including the 12 sync bits: 12 one bits, or 11 and a zero (MPEG-2.5),
// starting on a byte boundary. False when the file ends first.
bool FindSync(Mp3BitReader& reader) {
    std::uint32_t run = 0;
    for (;;) {
        const bool aligned = reader.bitCount() % 8 == 0;
        // A run starts only at a byte boundary, and only a byte of eight ones can carry it to
        // the next byte: every other byte met there with no run going ends with no run, so
        // those bytes are stepped over whole.
        if (aligned && run == 0 && !reader.skipToByte(0xFF)) return false;
        const int bit = reader.readBit();
        if (bit < 0) return false;
        if (bit == 1) {
            if (aligned || run > 0) {
                if (++run == 12) return true;
            }
        } else {
            if (run >= 11) return true;
            run = 0;
        }
    }
}

std::uint32_t BitRateOf(std::uint8_t version, std::uint8_t layer, std::uint32_t index) {
    // The reserved layer code (layer 4) has no column: its bit rate is reported as 0.
    if (layer < 1 || layer > 3) return 0;
    const unsigned column = version == 1 ? layer - 1u : layer + 2u;
    return BitRateTable[index][column] * 1000u;
}

// The length in bytes of the frame whose 4 header bytes are given, as every MP3 reader counts
// it; 0 where the header cannot say (free format, a reserved version, layer, bit rate or
// sample rate).
std::uint32_t FrameBytes(const std::uint8_t* header) {
    const unsigned versionBits = (header[1] >> 3) & 3u;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const unsigned layerBits = (header[1] >> 1) & 3u;    // 3 Layer I, 2 II, 1 III
    const unsigned bitRateIndex = header[2] >> 4;
    const unsigned rateIndex = (header[2] >> 2) & 3u;
    const std::uint32_t padding = (header[2] >> 1) & 1u;
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3)
        return 0;
    const std::uint8_t version = versionBits == 3 ? 1 : 2;
    const std::uint8_t layer = static_cast<std::uint8_t>(4 - layerBits);
    const std::uint32_t bitRate = BitRateOf(version, layer, bitRateIndex);
    const std::uint32_t rate =
        SampleRateTable[(version == 1 ? 4 : 0) + rateIndex] >> (versionBits == 0 ? 1 : 0);
    if (layer == 1) return (12 * bitRate / rate + padding) * 4;
    const std::uint32_t slots = layer == 3 && version != 1 ? 72 : 144;
    return slots * bitRate / rate + padding;
}

// Whether the candidate header at byte `at` of the file stands up the way MP3 readers check
// one: where the file holds a next frame, a header of the same version, layer and sample rate
// starts exactly one frame length on. A candidate with no next frame in the file (a file of
// one frame, or the last frame before a tag) and one whose length its header cannot give
// (free format) are taken as they are.
bool Confirmed(Mp3BitReader& reader, std::uint64_t at) {
    std::uint8_t header[4];
    if (!reader.peek(at, header, sizeof header)) return true;
    const std::uint32_t length = FrameBytes(header);
    std::uint8_t next[4];
    if (length == 0 || !reader.peek(at + length, next, sizeof next)) return true;
    // A tag after the last frame: ID3v1 ("TAG"), ID3v2 ("ID3"), APE ("APET"), Lyrics3 ("LYRI").
    for (const char* tag : {"TAG", "ID3", "APET", "LYRI"}) {
        if (std::memcmp(next, tag, std::strlen(tag)) == 0) return true;
    }
    return next[0] == 0xFF && (next[1] & 0xE0) == 0xE0 &&
           (next[1] & 0x1E) == (header[1] & 0x1E) &&  // version and layer
           (next[2] & 0x0C) == (header[2] & 0x0C);    // sample rate
}

}  // namespace

bool ScanMp3Header(const std::string& mp3Path, Mp3FrameInfo& info) {
    Mp3BitReader reader;
    if (!reader.open(mp3Path)) {
        sys::OutputDebugText("Can't open MP3 file!\n");
        return false;
    }
    // A candidate that does not stand up is junk that happens to look like a header: the
    // search goes on from the byte after its first.
    for (;;) {
        if (!FindSync(reader)) {
            sys::OutputDebugText("Can't find MP3 header!\n");
            reader.close();
            return false;
        }
        const std::uint64_t at = (reader.bitCount() - 12) / 8;
        if (Confirmed(reader, at)) break;
        if (!reader.restartAt(at + 1)) {
            sys::OutputDebugText("Can't find MP3 header!\n");
            reader.close();
            return false;
        }
    }
    Debug("Header found at %d bytes.\n", static_cast<int>((reader.bitCount() - 12) / 8));

    std::uint32_t versionBit, layerCode, protection, bitRateIndex, sampleRateIndex, padding,
        privateBit, channelMode, modeExtension, copyright, original, emphasis;
    const bool complete = ReadBits(reader, 1, versionBit) && ReadBits(reader, 2, layerCode) &&
                          ReadBits(reader, 1, protection) && ReadBits(reader, 4, bitRateIndex) &&
                          ReadBits(reader, 2, sampleRateIndex) && ReadBits(reader, 1, padding) &&
                          ReadBits(reader, 1, privateBit) && ReadBits(reader, 2, channelMode) &&
                          ReadBits(reader, 2, modeExtension) && ReadBits(reader, 1, copyright) &&
                          ReadBits(reader, 1, original) && ReadBits(reader, 2, emphasis);
    if (!complete) {
        // The file ends inside the header: no header after all.
        sys::OutputDebugText("Can't find MP3 header!\n");
        reader.close();
        return false;
    }

    info.version = versionBit == 1 ? 1 : 2;
    info.layer = static_cast<std::uint8_t>(4 - layerCode);
    info.channelMode = static_cast<std::uint8_t>(channelMode);
    info.modeExtension = static_cast<std::uint8_t>(modeExtension);
    info.emphasis = static_cast<std::uint8_t>(emphasis);
    info.channels = channelMode == 3 ? 1 : 2;
    info.bitRate = BitRateOf(info.version, info.layer, bitRateIndex);
    const std::uint32_t rate = SampleRateTable[versionBit * 4 + sampleRateIndex];
    info.sampleRate = rate == 0 ? 44100 : rate;
    info.frameLength = 144 * info.bitRate / info.sampleRate + padding;
    info.crcProtected = protection == 0 ? 1 : 0;
    info.padding = static_cast<std::uint8_t>(padding);
    info.privateBit = static_cast<std::uint8_t>(privateBit);
    info.copyright = static_cast<std::uint8_t>(copyright);
    info.original = static_cast<std::uint8_t>(original);

    Debug("MPEG-%d Layer %d %dkbit %dHz %s, Emphasis: %s\n", static_cast<int>(info.version),
          static_cast<int>(info.layer), static_cast<int>(info.bitRate / 1000),
          static_cast<int>(info.sampleRate), ChannelModeNames[info.channelMode],
          EmphasisNames[info.emphasis]);
    reader.close();
    return true;
}
