// The free-format splitter: frames found by the distance between their headers, whatever the
// pieces the bytes arrive in, padding bytes counted, junk skipped, a cut last frame dropped.
#include <gtest/gtest.h>

#include "platform/codec/FreeFormatSplitter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using codec::FreeFormatSplitter;

// A free-format frame of `length` bytes (plus one when padded) whose body counts from `fill`.
Bytes Frame(std::size_t length, bool padded, std::uint8_t fill) {
    Bytes frame = {0xFF, 0xFB, static_cast<std::uint8_t>(padded ? 0x02 : 0x00), 0x44};
    while (frame.size() < length + (padded ? 1 : 0))
        frame.push_back(static_cast<std::uint8_t>((fill + frame.size()) % 0x80));
    return frame;
}

std::vector<Bytes> Split(const Bytes& stream, std::size_t piece) {
    FreeFormatSplitter splitter;
    std::vector<Bytes> frames;
    const auto sink = [&frames](const std::uint8_t* f, std::size_t n) {
        frames.emplace_back(f, f + n);
    };
    for (std::size_t at = 0; at < stream.size(); at += piece)
        splitter.take(stream.data() + at, std::min(piece, stream.size() - at), sink);
    splitter.finish(sink);
    return frames;
}

TEST(FreeFormatSplitter, CutsFramesAtTheirLearntLengthInAnyPieces) {
    std::vector<Bytes> frames;
    for (int i = 0; i < 12; ++i)
        frames.push_back(Frame(300, i % 3 == 1, static_cast<std::uint8_t>(i)));
    Bytes stream = {'j', 'u', 'n', 'k', 0xFF, 0x00};  // junk before the first frame
    for (std::size_t i = 0; i < frames.size(); ++i) {
        stream.insert(stream.end(), frames[i].begin(), frames[i].end());
        if (i == 5) stream.insert(stream.end(), {1, 2, 3, 0xFF, 0xFB});  // junk between frames
    }
    const Bytes last = Frame(300, false, 99);
    stream.insert(stream.end(), last.begin(), last.begin() + 200);  // cut short
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{522}, stream.size()}) {
        EXPECT_EQ(Split(stream, piece), frames) << "pieces of " << piece;
    }
}

TEST(FreeFormatSplitter, TellsAFreeFormatStreamFromAFixedOneAndFromAStrayHeader) {
    using Verdict = FreeFormatSplitter::Verdict;
    Bytes free;
    for (int i = 0; i < 4; ++i) {
        const Bytes f = Frame(300, false, static_cast<std::uint8_t>(i));
        free.insert(free.end(), f.begin(), f.end());
    }
    Bytes fixed;  // 128 kbit/s at 44.1 kHz: 417 bytes
    for (int i = 0; i < 3; ++i) {
        Bytes f(417, 0);
        f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x44;
        fixed.insert(fixed.end(), f.begin(), f.end());
    }
    // A lone free-format header in junk before the fixed frames decides nothing.
    Bytes stray = {0xFF, 0xFB, 0x00, 0x44, 1, 2, 3};
    stray.insert(stray.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(FreeFormatSplitter::FirstFrameKind(free.data(), free.size(), false),
              Verdict::FreeFormat);
    EXPECT_EQ(FreeFormatSplitter::FirstFrameKind(fixed.data(), fixed.size(), false),
              Verdict::FixedLength);
    EXPECT_EQ(FreeFormatSplitter::FirstFrameKind(stray.data(), stray.size(), true),
              Verdict::FixedLength);
    EXPECT_EQ(FreeFormatSplitter::FirstFrameKind(free.data(), 200, false), Verdict::NeedMore);
}

}  // namespace
