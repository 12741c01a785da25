#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "record/DeckGeometry.h"
#include "record/GrooveLevels.h"
#include "record/RecordImage.h"

namespace {

namespace fs = std::filesystem;

// A forward PCM file in a folder of its own, removed with the fixture.
class PcmFile {
  public:
    explicit PcmFile(const std::vector<std::uint8_t>& bytes) {
        dir_ =
            fs::temp_directory_path() /
            ("rezo77-record-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(counter_++));
        fs::create_directories(dir_);
        path_ = (dir_ / "forward.pcm").string();
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~PcmFile() { fs::remove_all(dir_); }
    const std::string& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    fs::path dir_;
    std::string path_;
};

// 4-byte groups whose first sample is `first` and second `second`.
void AppendGroups(std::vector<std::uint8_t>& out, std::size_t groups, std::int16_t first,
                  std::int16_t second = 0) {
    for (std::size_t i = 0; i < groups; ++i) {
        for (std::int16_t s : {first, second}) {
            out.push_back(static_cast<std::uint8_t>(s & 0xFF));
            out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
}

struct GeometryCase {
    std::uint32_t h, platter, outer, inner, span, label;
};

TEST(DeckGeometry, RadiiFromThePictureHeight) {
    for (const GeometryCase& c :
         {GeometryCase{460, 230, 222, 99, 123, 76},
          // halving after the diameter: span is not outer - inner here
          GeometryCase{461, 230, 223, 99, 123, 76}, GeometryCase{0, 0, 0, 0, 0, 0}}) {
        const DeckGeometry g = ComputeDeckGeometry(c.h);
        EXPECT_EQ(g.deckHeight, c.h);
        EXPECT_EQ(g.platterRadius, c.platter) << c.h;
        EXPECT_EQ(g.grooveOuterRadius, c.outer) << c.h;
        EXPECT_EQ(g.grooveInnerRadius, c.inner) << c.h;
        EXPECT_EQ(g.grooveSpan, c.span) << c.h;
        EXPECT_EQ(g.labelRadius, c.label) << c.h;
    }
}

TEST(GrooveLevels, BlockSizeIsTheNextMultipleOfFourAboveTheShare) {
    struct Case {
        std::uint64_t bytes;
        std::uint64_t block;
    };
    for (const Case& c : {Case{0, 4}, Case{100, 4}, Case{122, 4},  // shorter than the span
                          Case{123 * 4, 8}, Case{123 * 5, 8}, Case{123 * 7 + 122, 8},
                          Case{123 * 8, 12}, Case{10'000'000, 81304}}) {
        EXPECT_EQ(GrooveBlockSize(c.bytes, 123), c.block) << c.bytes;
    }
}

TEST(GrooveLevels, EachRingTakesTheNextBlockOuterFirstAndOnlyFirstSamples) {
    // 976 bytes: 976 / 123 = 7, so blocks of 8 bytes (two groups); 122 whole blocks.
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 122; ++k)
        AppendGroups(bytes, 2, static_cast<std::int16_t>(-(k + 1) * 256), 0x7FFF);
    ASSERT_EQ(bytes.size(), 976u);
    PcmFile file(bytes);
    const DeckGeometry g = ComputeDeckGeometry(460);
    const GrooveLevels levels = ReadGrooveLevels(file.path(), g);
    ASSERT_EQ(levels.level.size(), 231u);
    for (int k = 0; k < 122; ++k) EXPECT_EQ(levels.level[222 - k], k + 1) << k;
    // The 123rd ring lies past the end: it keeps what the 122nd read.
    EXPECT_EQ(levels.level[100], 122);
    EXPECT_EQ(levels.level[99], 0);
    EXPECT_EQ(levels.level[223], 0);
    EXPECT_EQ(levels.maxLevel, 122);
}

TEST(GrooveLevels, LoudTrackFillsAll123RingsAndNothingElse) {
    std::vector<std::uint8_t> bytes;
    AppendGroups(bytes, 40'000, -32768);  // |s| >> 8 = 128
    PcmFile file(bytes);
    const GrooveLevels levels = ReadGrooveLevels(file.path(), ComputeDeckGeometry(460));
    int rings = 0;
    for (std::size_t r = 0; r < levels.level.size(); ++r) {
        if (levels.level[r] != 0) {
            ++rings;
            EXPECT_EQ(levels.level[r], 128);
            EXPECT_TRUE(r >= 100 && r <= 222) << r;
        }
    }
    EXPECT_EQ(rings, 123);
}

TEST(GrooveLevels, FileShorterThanABlockCountsTheMissingBytesAsSilence) {
    // Two bytes: a 4-byte block whose second half is missing. The sample is whole here, so
    // the ring is loud; a single 0xFF byte is a sample of 255, which is silence.
    PcmFile loud({0x00, 0x80});
    EXPECT_EQ(ReadGrooveLevels(loud.path(), ComputeDeckGeometry(460)).level[222], 128);
    PcmFile quiet({0xFF});
    const GrooveLevels levels = ReadGrooveLevels(quiet.path(), ComputeDeckGeometry(460));
    EXPECT_EQ(levels.maxLevel, 0);
}

TEST(GrooveLevels, MissingFileGivesASilentRecord) {
    const GrooveLevels levels =
        ReadGrooveLevels("/nonexistent/rezo77/forward.pcm", ComputeDeckGeometry(460));
    EXPECT_EQ(levels.maxLevel, 0);
    EXPECT_EQ(levels.level.size(), 231u);
}

// Colours met on the picture at each whole distance from the centre (the centre of a
// 460-pixel record lies between pixels 229 and 230).
std::map<int, std::set<gfx::Colour>> ColoursByRadius(const gfx::Bitmap& picture) {
    std::map<int, std::set<gfx::Colour>> out;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double d = std::hypot(x - 229.5, y - 229.5);
            out[static_cast<int>(d)].insert(picture.pixel(x, y));
        }
    }
    return out;
}

TEST(RecordImage, LoudFirstBlockMakesTheOutermostRingWhiteAndTheRestGreyInProportion) {
    // 123 blocks of b = 1000 bytes: the file is 123 × 1000 - 4 bytes long so that the
    // share (999) rounds up to 1000.
    std::vector<std::uint8_t> bytes;
    AppendGroups(bytes, 250, -32768);              // level 128
    AppendGroups(bytes, 250 * 122 - 1, 64 * 256);  // level 64
    PcmFile file(bytes);
    DeckGeometry geometry;
    auto picture = BuildRecordImageOfSize(file.path(), 460, 460, geometry);
    ASSERT_TRUE(picture);
    EXPECT_EQ(geometry.grooveOuterRadius, 222u);
    const auto colours = ColoursByRadius(*picture);
    EXPECT_TRUE(colours.at(221).count(0xFFFFFF)) << "outermost groove";
    for (int d = 150; d <= 200; ++d) {
        EXPECT_FALSE(colours.at(d).count(0xFFFFFF)) << d;
        for (gfx::Colour c : colours.at(d)) EXPECT_TRUE(c == 0 || c == 127 * 0x010101u) << d;
    }
    EXPECT_TRUE(colours.at(180).count(127 * 0x010101u));
}

TEST(RecordImage, SilentTrackHasBlackGroovesAWhiteLabelAndASpindleHole) {
    std::vector<std::uint8_t> bytes;
    AppendGroups(bytes, 10'000, 0, 0x7FFF);
    PcmFile file(bytes);
    DeckGeometry geometry;
    auto picture = BuildRecordImageOfSize(file.path(), 460, 460, geometry);
    ASSERT_TRUE(picture);
    const auto colours = ColoursByRadius(*picture);
    for (int d = 78; d <= 228; ++d) {
        EXPECT_EQ(colours.at(d), std::set<gfx::Colour>{0}) << d;
    }
    for (int d = 7; d <= 73; ++d) EXPECT_EQ(colours.at(d), std::set<gfx::Colour>{0xFFFFFF}) << d;
    EXPECT_EQ(picture->pixel(229, 229), 0u);
    EXPECT_EQ(picture->pixel(230, 230), 0u);
    // The corners keep the platter picture: the face's grey.
    EXPECT_NE(picture->pixel(2, 2), 0u);
    EXPECT_NE(picture->pixel(2, 2), 0xFFFFFFu);
}

TEST(RecordImage, UnreadableFileStillGivesARecord) {
    DeckGeometry geometry;
    auto picture = BuildRecordImageOfSize("/nonexistent/rezo77/forward.pcm", 460, 460, geometry);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 460);
    EXPECT_EQ(picture->pixel(229, 100), 0u);         // black grooves
    EXPECT_EQ(picture->pixel(229, 180), 0xFFFFFFu);  // the label
}

}  // namespace
