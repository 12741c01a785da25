// The manual output: silence with no device, what it keeps, and the WAV file it writes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sound/WavFile.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;
using namespace soundtest;

std::uint16_t Le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                      static_cast<std::uint8_t>(s[at + 1]) << 8);
}

TEST(ManualOutput, IsSilentWithNoDeviceAndCountsWhatIsPulled) {
    ManualOutput& out = UseManualOutput();
    EXPECT_TRUE(ManualOutputSelected());
    EXPECT_FALSE(out.attached());
    const std::uint64_t before = out.framesPulled();
    const std::vector<std::int16_t> s = out.pull(300);
    EXPECT_EQ(s, std::vector<std::int16_t>(600, 0));
    EXPECT_EQ(out.framesPulled(), before + 300);
    UseSystemOutput();
    EXPECT_FALSE(ManualOutputSelected());
}

class KeptSound : public soundtest::ManualDevice {};

TEST_F(KeptSound, IsWrittenAsA16BitStereoWavFile) {
    SoundBuffer& b = make(2, 44100, 1000);
    fill(b, std::vector<std::int16_t>(2000, -1234));
    b.Play(0, 0, DSBPLAY_LOOPING);
    pull(500);  // not kept
    output->clearKept();
    output->keep(true);
    const std::vector<std::int16_t> played = pull(1000);
    output->keep(false);
    pull(100);  // not kept either
    EXPECT_EQ(output->kept(), played);

    const std::string path = ::testing::TempDir() + "kept.wav";
    ASSERT_TRUE(output->writeWav(path));
    const std::string file = ReadAll(path);
    ASSERT_EQ(file.size(), 44u + 4000u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(file, 4), 36u + 4000u);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1u);       // PCM
    EXPECT_EQ(Le16(file, 22), 2u);       // channels
    EXPECT_EQ(Le32(file, 24), 44100u);   // rate
    EXPECT_EQ(Le32(file, 28), 176400u);  // bytes per second
    EXPECT_EQ(Le16(file, 32), 4u);       // block align
    EXPECT_EQ(Le16(file, 34), 16u);      // bits
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Le32(file, 40), 4000u);
    EXPECT_EQ(static_cast<std::int16_t>(Le16(file, 44 + 4 * 999)), -1234);
    std::remove(path.c_str());

    EXPECT_FALSE(output->writeWav("/nonexistent-folder/kept.wav"));
    output->clearKept();
    EXPECT_TRUE(output->kept().empty());
}

// --render: written as it is pulled, a second of sound at a time, the header valid after each
// write; the WAV's size limit stops it with the recorder's message and keeps what fit.
TEST_F(KeptSound, IsRenderedToItsFileAsItIsPulled) {
    SoundBuffer& b = make(2, 44100, 1000);
    fill(b, std::vector<std::int16_t>(2000, 321));
    b.Play(0, 0, DSBPLAY_LOOPING);
    const std::string path = ::testing::TempDir() + "render-as-it-goes.wav";
    ASSERT_EQ(output->renderTo(path), 0);
    std::vector<std::int16_t> played = pull(44100 + 500);
    // A second at least is on the disk already, and its header counts what is there.
    std::string file = ReadAll(path);
    ASSERT_GE(file.size(), 44u + 44100u * 4);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(Le32(file, 40), file.size() - 44);
    const std::vector<std::int16_t> more = pull(700);
    played.insert(played.end(), more.begin(), more.end());
    EXPECT_EQ(output->endRender(), 0);
    pull(100);  // after the render: not in it
    file = ReadAll(path);
    ASSERT_EQ(file.size(), 44u + played.size() * 2);
    EXPECT_EQ(Le32(file, 40), played.size() * 2);
    EXPECT_EQ(std::memcmp(file.data() + 44, played.data(), played.size() * 2), 0);
    std::remove(path.c_str());

    EXPECT_EQ(output->renderTo("/nonexistent-folder/render.wav"), ENOENT);
}

TEST_F(KeptSound, ARenderPastTheWavLimitStopsWithTheRecordersMessage) {
    SoundBuffer& b = make(2, 44100, 1000);
    fill(b, std::vector<std::int16_t>(2000, 7));
    b.Play(0, 0, DSBPLAY_LOOPING);
    const std::string path = ::testing::TempDir() + "render-too-long.wav";
    output->setRenderLimit(1000 * 4);  // stands for the 4 GiB of a WAV
    ASSERT_EQ(output->renderTo(path), 0);
    output->setRenderLimit(0);
    ::testing::internal::CaptureStderr();
    const std::vector<std::int16_t> played = pull(3 * 44100);  // the session plays on
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(played.size(), 3u * 44100 * 2);
    EXPECT_EQ(said, "rezo77: recording stopped: " + path + ": File too large\n");
    EXPECT_EQ(output->endRender(), EFBIG);
    const std::string file = ReadAll(path);
    ASSERT_EQ(file.size(), 44u + 1000u * 4);
    EXPECT_EQ(Le32(file, 4), 36u + 1000u * 4);
    EXPECT_EQ(Le32(file, 40), 1000u * 4);
    EXPECT_EQ(std::memcmp(file.data() + 44, played.data(), 1000 * 4), 0);
    std::remove(path.c_str());
}

}  // namespace
