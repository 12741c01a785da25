// The list of MP3 codec drivers: newest first, only codecs that offer the tag, once per
// index that offers it, and the two installed drivers.
#include <gtest/gtest.h>

#include "kit/DecodeTestSupport.h"
#include "kit/FakeDriver.h"

namespace {

using namespace decodetest;
// The support flag that marks a fake driver as a codec; the "not a codec" cases pass 0 here
// instead, and such a driver is skipped even though it offers the MP3 tag.
constexpr std::uint32_t Codec = codec::ACMDRIVERDETAILS_SUPPORTF_CODEC;

// Collects the short names in list order, from at(0) up. It dereferences shortName, so every
// listed entry must carry one.
std::vector<std::string> ShortNames(const CodecList& list) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < list.count(); ++i) names.push_back(*list.at(i)->shortName);
    return names;
}

// With no FakeDrivers in scope, the two installed drivers are enumerated. Driver 2 comes before
// driver 1, which matches add putting each new entry in front.
TEST(CodecList, ListsTheInstalledDecodersNewestFirst) {
    CodecList list(WaveFormatMpegLayer3);
    ASSERT_EQ(list.enumerate(), 2u);
    EXPECT_EQ(ShortNames(list),
              (std::vector<std::string>{"MPEG Layer-3 (FFmpeg)", "MPEG Layer-3 (mpg123)"}));
    EXPECT_EQ(list.at(0)->driverId, 2u);
    EXPECT_EQ(list.at(1)->driverId, 1u);
    EXPECT_EQ(*list.at(1)->longName, "MPEG Layer-3 decoder on libmpg123");
    // An index at or past count() gives nullptr instead of failing; after clear() even index 0
    // does.
    EXPECT_EQ(list.at(2), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.at(0), nullptr);
}

TEST(CodecList, KeepsOnlyCodecsThatOfferTheTagOncePerIndex) {
    struct Case {
        const char* what;
        std::vector<codec::CodecDriver> drivers;
        std::vector<std::string> names;
    };
    // "A then B" comes out B, A because each entry goes in front. A driver offering the tag at two
    // format indexes is listed twice. No drivers, or none offering the tag, gives an empty list.
    const Case cases[] = {
        {"A then B",
         {FakeDriver("A", Codec, FakeMp3Tags), FakeDriver("B", Codec, FakeMp3Tags)},
         {"B", "A"}},
        {"no codec offers the tag", {FakeDriver("pcm", Codec, FakePcmTags)}, {}},
        {"not a codec",
         {FakeDriver("A", 0, FakeMp3Tags), FakeDriver("B", Codec, FakeMp3Tags)},
         {"B"}},
        {"the tag at two indexes", {FakeDriver("twice", Codec, FakeTwiceTags)}, {"twice", "twice"}},
        {"no drivers at all", {}, {}},
    };
    for (const Case& c : cases) {
        // A new fake set is made for each case, so every case enumerates only its own drivers.
        FakeDrivers fakes(c.drivers);
        CodecList list(WaveFormatMpegLayer3);
        EXPECT_EQ(list.enumerate(), c.names.size()) << c.what;
        EXPECT_EQ(ShortNames(list), c.names) << c.what;
    }
}

TEST(CodecList, ADriverThatIsNoCodecIsNeitherDetailedNorOpened) {
    FakeDrivers fakes({FakeDriver("A", 0, FakeMp3Tags)});
    std::vector<std::string> calls;
    // Records each codec call by name. Only acmDriverEnum appears, so a driver without the codec
    // bit is never queried for details or opened.
    codec::SetCallListener([&calls](const char* call) { calls.emplace_back(call); });
    CodecList list(WaveFormatMpegLayer3);
    list.enumerate();
    // Cleared before the assertions, so the listener no longer holds a reference to calls after
    // this test ends.
    codec::SetCallListener(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"acmDriverEnum"});
}

TEST(CodecList, ADriverThatCannotBeOpenedAddsNothing) {
    FakeDrivers fakes({FakeDriver("A", Codec, FakeMp3Tags)});
    // With enabled off, opening the fake driver fails, so its MP3 tag is never reached and nothing
    // is added.
    fakes.script.enabled = false;
    CodecList list(WaveFormatMpegLayer3);
    EXPECT_EQ(list.enumerate(), 0u);
}

TEST(CodecList, AddKeepsAbsentNames) {
    CodecList list(WaveFormatMpegLayer3);
    EXPECT_TRUE(list.add(nullptr, "short", 9));
    EXPECT_TRUE(list.add("long", nullptr, 10));
    // Each add goes in front: at(0) is the second add (driver 10, long name only) and at(1) is the
    // first (driver 9, short name only). A null name stays an absent optional, not an empty
    // string.
    EXPECT_EQ(list.count(), 2u);
    EXPECT_FALSE(list.at(0)->shortName.has_value());
    EXPECT_EQ(*list.at(0)->longName, "long");
    EXPECT_FALSE(list.at(1)->longName.has_value());
    EXPECT_EQ(list.at(1)->driverId, 9u);
}

}  // namespace
