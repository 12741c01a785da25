// The leading ID3v2 tags that the libavcodec driver steps over itself, however the bytes are
// cut into pieces.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec/LeadingTagSkipper.h"

namespace {

std::string Tag(unsigned size, std::uint8_t flags = 0) {
    std::string tag = {'I',
                       'D',
                       '3',
                       4,
                       0,
                       static_cast<char>(flags),
                       0,
                       0,
                       static_cast<char>(size >> 7),
                       static_cast<char>(size & 0x7F)};
    tag += std::string(size + ((flags & 0x10) ? 10 : 0), 'x');
    return tag;
}

std::string Skip(const std::string& stream, std::size_t piece) {
    codec::LeadingTagSkipper skipper;
    std::vector<std::uint8_t> audio;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::string part = stream.substr(at, piece);
        skipper.take(reinterpret_cast<const std::uint8_t*>(part.data()), part.size(), audio);
    }
    skipper.finish(audio);
    return {audio.begin(), audio.end()};
}

TEST(LeadingTagSkipper, PassesOnlyWhatFollowsTheLeadingTags) {
    struct Case {
        const char* what;
        std::string stream;
        std::string audio;
    };
    const Case cases[] = {
        {"no tag", "\xFF\xFB audio", "\xFF\xFB audio"},
        {"one tag", Tag(300) + "\xFF\xFB audio", "\xFF\xFB audio"},
        {"two tags", Tag(5) + Tag(200) + "audio", "audio"},
        {"a tag with a footer", Tag(20, 0x10) + "audio", "audio"},
        {"a tag later on is audio", "audio" + Tag(3), "audio" + Tag(3)},
        {"\"ID\" then something else", "IDx audio", "IDx audio"},
        {"a cut tag head", "ID3\x04", "ID3\x04"},
        {"a tag past the end", Tag(50).substr(0, 30), ""},
        {"a bad size byte", std::string("ID3\x04\x00\x00\x00\x00\x80\x01") + "audio",
         std::string("ID3\x04\x00\x00\x00\x00\x80\x01") + "audio"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 3u, 7u, 522u}) {
            EXPECT_EQ(Skip(c.stream, piece), c.audio) << c.what << ", pieces of " << piece;
        }
    }
}

}  // namespace
