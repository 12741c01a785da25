// Recording the set: the ring between the audio thread and the writer, the WAV that stays
// valid while it grows, and the recorder that never holds the sound up, never overwrites a
// file and stops on a write error while the deck plays on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/RecordRing.h"
#include "platform/sound/RecordingFile.h"
#include "platform/sound/SetRecorder.h"
#include "kit/SoundTestKit.h"

namespace {

using namespace sound;
using namespace soundtest;

// A WAV as the recording writes it: the 44-byte header of 16-bit stereo 44100 Hz PCM, whose
// sizes agree with each other and with the bytes that follow (a crash may leave more bytes
// after the data than the header counts, never fewer). Returns the samples the header counts.
std::vector<std::int16_t> ValidWav(const std::string& path) {
    const std::string f = ReadAll(path);
    EXPECT_GE(f.size(), 44u) << path;
    if (f.size() < 44) return {};
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(f, 16), 16u);
    EXPECT_EQ(Le32(f, 20), 0x00020001u);  // PCM, 2 channels
    EXPECT_EQ(Le32(f, 24), 44100u);
    EXPECT_EQ(Le32(f, 28), 44100u * 4);
    EXPECT_EQ(Le32(f, 32), 0x00100004u);  // 4-byte frames of 16-bit samples
    EXPECT_EQ(f.substr(36, 4), "data");
    const std::uint32_t data = Le32(f, 40);
    EXPECT_EQ(Le32(f, 4), 36 + data);
    EXPECT_EQ(data % 4, 0u);
    EXPECT_LE(44 + static_cast<std::uint64_t>(data), f.size());
    std::vector<std::int16_t> samples(std::min<std::size_t>(data, f.size() - 44) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), f.data() + 44, samples.size() * 2);
    return samples;
}

// Frames numbered from `first` on: left = the number, right = its negation (16 bits).
std::vector<std::int16_t> Numbered(std::size_t first, std::size_t frames) {
    std::vector<std::int16_t> s(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<std::int16_t>(first + i);
        s[2 * i + 1] = static_cast<std::int16_t>(-static_cast<std::int16_t>(first + i));
    }
    return s;
}

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "rezo77-record-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(dir.c_str(), 0700);
        path = dir + "/set.wav";
        std::remove(path.c_str());
    }
    void TearDown() override {
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
    }
    // Waits (up to 10 s) until the writer has written `frames` frames or stopped recording.
    static void awaitWritten(const SetRecorder& r, std::uint64_t frames) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (r.written() < frames && r.recording() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string dir;
    std::string path;
};

TEST(RecordRing, WrapsAroundAndHandsFramesOutInOrder) {
    RecordRing ring(6);  // rounded up to 8
    EXPECT_EQ(ring.capacity(), 8u);
    std::vector<std::int16_t> out(2 * 8);
    std::size_t next = 0;
    // Pushes and pops of uneven sizes, so the copies split at the ring's end.
    for (int round = 0; round < 20; ++round) {
        const std::size_t n = 1 + round % 5;
        EXPECT_EQ(ring.push(Numbered(next, n).data(), n), n);
        ASSERT_EQ(ring.pop(out.data(), 8), n);
        out.resize(2 * n);
        EXPECT_EQ(out, Numbered(next, n));
        out.resize(2 * 8);
        next += n;
    }
}

TEST(RecordRing, TakesWhatFitsWhenFullAndDiscardsOnRequest) {
    RecordRing ring(8);
    EXPECT_EQ(ring.push(Numbered(0, 5).data(), 5), 5u);
    EXPECT_EQ(ring.push(Numbered(5, 5).data(), 5), 3u);  // 8 in all
    EXPECT_EQ(ring.push(Numbered(8, 1).data(), 1), 0u);
    std::vector<std::int16_t> out(2 * 8);
    EXPECT_EQ(ring.pop(out.data(), 8), 8u);
    EXPECT_EQ(out, Numbered(0, 8));
    EXPECT_EQ(ring.push(Numbered(8, 4).data(), 4), 4u);
    ring.discard();
    EXPECT_EQ(ring.pop(out.data(), 8), 0u);
}

TEST_F(Recording, KeepsEveryFrameAnAudioThreadPlays) {
    SetRecorder r;
    ASSERT_EQ(r.start(path), 0);
    // An audio thread: 200 blocks of 512 frames, paced a little so the writer keeps up.
    constexpr std::size_t Block = 512, Blocks = 200;
    std::thread audio([&r] {
        for (std::size_t b = 0; b < Blocks; ++b) {
            r.takeWaiting(Numbered(b * Block, Block).data(), Block);
            if (b % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    audio.join();
    r.stop();
    EXPECT_EQ(r.dropped(), 0u);
    EXPECT_EQ(r.written(), Block * Blocks);
    EXPECT_EQ(ValidWav(path), Numbered(0, Block * Blocks));
}

TEST_F(Recording, HeaderIsValidWhileTheFileGrows) {
    SetRecorder r;
    ASSERT_EQ(r.start(path), 0);
    EXPECT_TRUE(ValidWav(path).empty());  // a valid, empty WAV from the first moment
    r.take(Numbered(0, 10000).data(), 10000);
    awaitWritten(r, 10000);
    // Not stopped: what a kill -9 would leave now.
    EXPECT_EQ(ValidWav(path), Numbered(0, 10000));
    r.take(Numbered(10000, 3000).data(), 3000);
    awaitWritten(r, 13000);
    EXPECT_EQ(ValidWav(path), Numbered(0, 13000));
    r.stop();
    EXPECT_EQ(ValidWav(path), Numbered(0, 13000));
}

TEST_F(Recording, AFullRingDropsAndCountsRatherThanWait) {
    SetRecorder r;
    ASSERT_EQ(r.start(path), 0);
    const std::size_t total = 3 * SetRecorder::RingFrames;
    ::testing::internal::CaptureStderr();
    r.take(Numbered(0, total).data(), total);  // one block three rings long: returns at once
    r.stop();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(r.dropped(), 2 * SetRecorder::RingFrames);
    EXPECT_EQ(r.written() + r.dropped(), total);
    EXPECT_EQ(ValidWav(path), Numbered(0, r.written()));
    EXPECT_NE(err.find("rezo77: recording " + path + ": " + std::to_string(r.dropped()) +
                       " frames dropped, the disk did not keep up"),
              std::string::npos)
        << err;
}

TEST_F(Recording, NeverOverwritesAFileNorFollowsALink) {
    { std::ofstream(path) << "precious"; }
    SetRecorder r;
    EXPECT_EQ(r.start(path), EEXIST);
    EXPECT_FALSE(r.recording());
    EXPECT_EQ(ReadAll(path), "precious");

    // A dangling link at the path: refused, and nothing is made where it points.
    const std::string target = dir + "/target.wav";
    const std::string link = dir + "/link.wav";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(r.start(link), EEXIST);
    EXPECT_NE(::access(target.c_str(), F_OK), 0);
    ::unlink(link.c_str());

    EXPECT_EQ(r.start(dir + "/no-such-folder/set.wav"), ENOENT);
}

TEST_F(Recording, AFullDiskStopsTheRecordingWithAMessageAndNeverTheSound) {
    auto file = std::make_unique<RecordingFile>();
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(file->adopt(fd), ENOSPC);
    SetRecorder r;
    ::testing::internal::CaptureStderr();
    r.start(std::move(file), "/dev/full");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r.recording() && std::chrono::steady_clock::now() < end) {
        r.take(Numbered(0, 512).data(), 512);  // the audio thread goes on, never held up
        r.takeWaiting(Numbered(0, 512).data(), 512);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(r.recording());
    r.takeWaiting(Numbered(0, 3 * SetRecorder::RingFrames).data(), 3 * SetRecorder::RingFrames);
    r.stop();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("rezo77: recording stopped: /dev/full: No space left on device\n"),
              std::string::npos)
        << err;
}

TEST_F(Recording, StopsAtTheWavSizeLimitKeepingAValidFile) {
    auto file = std::make_unique<RecordingFile>();
    ASSERT_EQ(file->create(path), 0);
    file->setLimit(4000);  // 1000 frames stand for the WAV's 4 GiB
    SetRecorder r;
    ::testing::internal::CaptureStderr();
    r.start(std::move(file), path);
    r.take(Numbered(0, 2500).data(), 2500);
    awaitWritten(r, 2500);
    r.stop();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.written(), 1000u);
    EXPECT_EQ(ValidWav(path), Numbered(0, 1000));
    EXPECT_NE(err.find("rezo77: recording stopped: " + path + ": File too large\n"),
              std::string::npos)
        << err;
}

// The real output's audio thread (SDL's, on its dummy driver in the tests) taps into the
// program's recorder: what it records is the buffer's sound.
TEST_F(Recording, TheSdlOutputRecordsWhatItPlays) {
    SetRecorder& r = TheSetRecorder();
    ASSERT_EQ(r.start(path), 0);
    UseSystemOutput();
    Device device;
    if (CreateDevice(nullptr, &device) != DS_OK) {
        r.stop();
        GTEST_SKIP() << "no SDL audio driver";
    }
    const WaveFormat f = soundtest::Pcm16(2, 44100);
    BufferDescription d;
    d.dwSize = BufferDescriptionSize;
    d.dwFlags = soundtest::AllControls;
    d.dwBufferBytes = 4410 * 4;
    d.lpwfxFormat = &f;
    SoundBuffer b;
    ASSERT_EQ(device.CreateSoundBuffer(&d, &b), DS_OK);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b.Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::vector<std::int16_t> level(n1 / 2);
    for (std::size_t i = 0; i < level.size(); i += 2) level[i] = 8000, level[i + 1] = -4000;
    std::memcpy(p1, level.data(), n1);
    ASSERT_EQ(b.Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b.Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    awaitWritten(r, 20000);
    b.Release();
    device.Release();  // the audio thread stops here
    r.stop();
    const std::vector<std::int16_t> s = ValidWav(path);
    ASSERT_GE(s.size() / 2, 20000u);
    EXPECT_EQ(r.dropped(), 0u);
    std::size_t level8000 = 0;
    for (std::size_t i = 0; i < s.size(); i += 2)
        if (s[i] == 8000 && s[i + 1] == -4000) ++level8000;
    EXPECT_GT(level8000, 15000u);  // the buffer's level, but for the fades
}

}  // namespace
