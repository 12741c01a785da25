// PcmStream on the manual output: the ring filled from the file, the halves refilled as the
// cursor leaves them, exact positions, seeks while stopped and while playing, the end of the
// file, the pan values, and files that are missing, empty or of an odd length.
#include <sys/stat.h>
#include <unistd.h>

#include "kit/AudioTestKit.h"
#include "audio/PcmStream.h"

namespace {

using audiotest::FrameCoded;
using audiotest::FrameHeard;
using audiotest::TickFrames;

class Stream : public audiotest::ManualSound {
  protected:
    // Plays `ticks` ticks: pull a tick's frames, then service, as the deck does. Returns all
    // that was pulled.
    std::vector<std::int16_t> run(PcmStream& s, int ticks) {
        std::vector<std::int16_t> all;
        for (int t = 0; t < ticks; ++t) {
            const std::vector<std::int16_t> block = pull(TickFrames);
            all.insert(all.end(), block.begin(), block.end());
            s.service();
        }
        return all;
    }
};

TEST_F(Stream, PlaysTheWholeFileThroughTheRingHalfByHalf) {
    // 2.5 rings long: the ring is refilled four times (halves) before the end.
    const std::uint32_t frames = 2 * 176400 + 88200;
    PcmStream s;
    ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(frames)), 44100, 16, 2));
    EXPECT_EQ(s.length(), 4 * frames);
    EXPECT_EQ(s.bytePosition(), 0u);
    ASSERT_TRUE(s.play());
    std::vector<std::int16_t> all;
    std::uint32_t pulled = 0;
    while (s.isPlaying()) {
        const std::vector<std::int16_t> block = pull(TickFrames);
        all.insert(all.end(), block.begin(), block.end());
        pulled += TickFrames;
        s.service();
        // The position is exactly the frames played, up to the file's end.
        ASSERT_EQ(s.bytePosition(), std::min(4 * pulled, s.length()));
    }
    // Stopped within the poll that reached the end.
    EXPECT_LT(pulled - frames, TickFrames);
    // Every part of the file was heard in its place: across each half and each ring.
    for (std::uint32_t n = 1000; n < frames; n += 3001) {
        if (n % 16384 < 40 || n % 16384 > 16384 - 40) continue;
        ASSERT_EQ(FrameHeard(all, n), static_cast<long>(n)) << n;
    }
}

TEST_F(Stream, StopsAtTheEndOfAFileShorterThanTheRing) {
    PcmStream s;
    ASSERT_TRUE(s.create(write("short.pcm", FrameCoded(25000)), 44100, 16, 2));
    ASSERT_TRUE(s.play());
    const std::vector<std::int16_t> all = run(s, 20);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.bytePosition(), 100000u);
    EXPECT_EQ(FrameHeard(all, 24000), 24000);
    // Past the file the ring holds silence, and after the stop nothing sounds.
    for (std::size_t f = 25030; f < 26000; ++f) ASSERT_EQ(all[2 * f], 0) << f;
    for (std::size_t f = 18 * TickFrames; f < 20 * TickFrames; ++f) ASSERT_EQ(all[2 * f], 0) << f;
}

TEST_F(Stream, SeekWhileStoppedClampsAndAlignsToAFrame) {
    PcmStream s;
    ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(250000)), 44100, 16, 2));  // 1,000,000 bytes
    const struct {
        std::uint32_t offset, position;
    } cases[] = {{1001, 1000},       {1003, 1000},       {0, 0},          {999999, 999996},
                 {1000000, 1000000}, {5000000, 1000000}, {400000, 400000}};
    for (const auto& c : cases) {
        EXPECT_TRUE(s.seek(c.offset));
        EXPECT_EQ(s.bytePosition(), c.position) << c.offset;
    }
    // Played from there, the ring holds the file from that offset on.
    ASSERT_TRUE(s.play());
    const std::vector<std::int16_t> all = run(s, 1);
    EXPECT_EQ(FrameHeard(all, 500), 100000 + 500);
    EXPECT_EQ(s.bytePosition(), 400000 + 4 * TickFrames);
}

TEST_F(Stream, SeekToTheEndWhileStoppedIsSilenceAndStopsAtTheNextPoll) {
    PcmStream s;
    ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(50000)), 44100, 16, 2));
    ASSERT_TRUE(s.seek(200000));
    ASSERT_TRUE(s.play());
    const std::vector<std::int16_t> block = pull(TickFrames);
    for (std::int16_t v : block) ASSERT_EQ(v, 0);
    EXPECT_TRUE(s.service());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.bytePosition(), 200000u);
}

TEST_F(Stream, ServiceWhileStoppedLeavesThePositionAlone) {
    PcmStream s;
    ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(50000)), 44100, 16, 2));
    ASSERT_TRUE(s.seek(8000));
    run(s, 3);
    EXPECT_EQ(s.bytePosition(), 8000u);
    ASSERT_TRUE(s.play());
    run(s, 1);
    EXPECT_EQ(s.bytePosition(), 8000 + 4 * TickFrames);
    ASSERT_TRUE(s.stop());
    run(s, 2);
    EXPECT_EQ(s.bytePosition(), 8000 + 4 * TickFrames);
}

TEST_F(Stream, SeekWhilePlayingJumpsToTheHalfThatHoldsTheNewSound) {
    // Seeks from a cursor in the first half (after 1 tick) and in the second (after 70 ticks,
    // past 352800 bytes); either way the sound goes on from the new offset, across the ring's
    // halves, as long as the file lasts.
    for (int ticksBefore : {1, 70}) {
        PcmStream s;
        ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(600000)), 44100, 16, 2));
        ASSERT_TRUE(s.play());
        run(s, ticksBefore);
        const std::uint32_t target = 4 * 300000;
        ASSERT_TRUE(s.seek(target + 2));
        EXPECT_EQ(s.bytePosition(), target);
        const std::vector<std::int16_t> after = run(s, 180);  // more than a ring
        EXPECT_EQ(s.bytePosition(), target + 4 * 180 * TickFrames);
        for (std::uint32_t n = 300; n < 180 * TickFrames; n += 997) {
            const std::uint32_t frame = 300000 + n;
            if (frame % 16384 < 40 || frame % 16384 > 16384 - 40) continue;
            ASSERT_EQ(FrameHeard(after, n), static_cast<long>(frame)) << ticksBefore << " " << n;
        }
    }
}

TEST_F(Stream, ARefillNeverReachesTheSoundStillPlaying) {
    // Silence up to a loud square wave that the refill of a half writes into the other half
    // right after the cursor has crossed into it: at the middle of the ring and at its wrap.
    // Polled every few frames, so the refill lands within the kernel's reach behind the cursor;
    // everything before the square wave is silence, and the square wave comes in its place.
    constexpr std::uint32_t Ring = PcmStream::RingBytes / 4;
    for (std::uint32_t loudFrom : {Ring, Ring + Ring / 2}) {
        std::vector<std::int16_t> track(2 * static_cast<std::size_t>(loudFrom + Ring / 2), 0);
        for (std::size_t n = loudFrom; n < track.size() / 2; ++n)
            track[2 * n] = track[2 * n + 1] = n / 50 % 2 ? 20000 : -20000;
        const std::string path = write("loud.pcm", track);
        for (std::uint32_t hz : {44100u, 43650u, 44550u, 100000u}) {
            SCOPED_TRACE(std::to_string(loudFrom) + " at " + std::to_string(hz));
            PcmStream s;
            ASSERT_TRUE(s.create(path, 44100, 16, 2));
            ASSERT_TRUE(s.setFrequency(hz));
            ASSERT_TRUE(s.play());
            int before = 0;
            while (s.bytePosition() / 4 + 64 < loudFrom) {
                for (std::int16_t v : pull(4)) before = std::max(before, std::abs(v));
                s.service();
            }
            EXPECT_EQ(before, 0);
            int after = 0;
            while (s.bytePosition() / 4 < loudFrom + 1000) {
                for (std::int16_t v : pull(TickFrames)) after = std::max(after, std::abs(v));
                s.service();
            }
            EXPECT_GT(after, 19000);
            s.destroy();
            pull(TickFrames);  // its fade-out
        }
    }
}

TEST_F(Stream, PositionStaysExactAtAnyFrequency) {
    // Each tick at another frequency; the position is the frames consumed, to the byte.
    PcmStream s;
    ASSERT_TRUE(s.create(write("f.pcm", FrameCoded(400000)), 44100, 16, 2));
    ASSERT_TRUE(s.play());
    const std::uint32_t frequencies[] = {100, 44100, 150, 99999, 23456, 100000, 171, 60000};
    for (int round = 0; round < 3; ++round)
        for (std::uint32_t hz : frequencies) {
            ASSERT_TRUE(s.setFrequency(hz));
            run(s, 5);
            ASSERT_EQ(s.bytePosition(), 4 * s.framesPlayed()) << hz;
        }
    EXPECT_FALSE(s.setFrequency(99));
    EXPECT_FALSE(s.setFrequency(100001));
}

TEST_F(Stream, PanValues) {
    // A constant 30000 on both channels: the pan value shows in the level of the other side.
    const struct {
        float pan;
        int left, right;
    } cases[] = {{-1.0f, 30000, 0}, {-0.5f, 30000, 95}, {0.0f, 30000, 30000}, {0.5f, 95, 30000},
                 {1.0f, 0, 30000},  {3.0f, 0, 30000},   {-3.0f, 30000, 0},    {-0.49f, 30000, 106}};
    const std::string path = write("level.pcm", std::vector<std::int16_t>(2 * 20000, 30000));
    for (const auto& c : cases) {
        PcmStream s;
        ASSERT_TRUE(s.create(path, 44100, 16, 2));
        EXPECT_TRUE(s.setPan(c.pan));
        ASSERT_TRUE(s.play());
        const std::vector<std::int16_t> out = pull(1000);
        EXPECT_NEAR(out[2 * 800], c.left, 1) << c.pan;
        EXPECT_NEAR(out[2 * 800 + 1], c.right, 1) << c.pan;
        s.destroy();
        pull(500);
    }
}

TEST_F(Stream, AMissingFileLeavesASilentStreamThatFails) {
    sys::DebugCapture capture;
    const std::string path = (dir / "missing.pcm").string();
    PcmStream s;
    EXPECT_FALSE(s.create(path, 44100, 16, 2));
    EXPECT_EQ(capture.text(), "ZUZAV: The requested object was not found.(" + path + ")\n");
    EXPECT_TRUE(s.hasBuffer());
    capture.clear();
    EXPECT_FALSE(s.seek(0));
    EXPECT_FALSE(s.play());
    EXPECT_FALSE(s.service());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.bytePosition(), 0u);
    EXPECT_EQ(capture.text(),
              "ZUZAV: This function is not valid for the current state of this object.\n"
              "ZUZAV: This function is not valid for the current state of this object.\n");
    for (std::int16_t v : pull(2000)) ASSERT_EQ(v, 0);
    EXPECT_TRUE(s.destroy());
    EXPECT_TRUE(s.destroy());
}

TEST_F(Stream, AFolderOrAnUnreadableFileIsNotOpened) {
    sys::DebugCapture capture;
    PcmStream folder;
    EXPECT_FALSE(folder.create(dir.string(), 44100, 16, 2));
    EXPECT_EQ(capture.text(), "ZUZAV: The requested object was not found.(" + dir.string() + ")\n");
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::string path = write("locked.pcm", FrameCoded(1000));
    ::chmod(path.c_str(), 0);
    capture.clear();
    PcmStream locked;
    EXPECT_FALSE(locked.create(path, 44100, 16, 2));
    EXPECT_EQ(capture.text(),
              "ZUZAV: The request failed because access was denied.(" + path + ")\n");
}

TEST_F(Stream, AnEmptyFilePlaysNothing) {
    PcmStream s;
    ASSERT_TRUE(s.create(writeBytes("empty.pcm", nullptr, 0), 44100, 16, 2));
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.seek(1000));
    EXPECT_EQ(s.bytePosition(), 0u);
    ASSERT_TRUE(s.play());
    for (std::int16_t v : run(s, 1)) ASSERT_EQ(v, 0);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.bytePosition(), 0u);
}

TEST_F(Stream, AFileEndingInsideAFramePlaysItsWholeFrames) {
    std::vector<std::int16_t> samples(2 * 250, 5000);
    std::string bytes(reinterpret_cast<const char*>(samples.data()), 1000);
    bytes.push_back('\x7f');  // 1001 bytes
    sys::DebugCapture capture;
    PcmStream s;
    const std::string path = writeBytes("odd.pcm", bytes.data(), bytes.size());
    ASSERT_TRUE(s.create(path, 44100, 16, 2));
    EXPECT_EQ(capture.text(), "ZUZAV: The specified wave format is not supported.(" + path + ")\n");
    EXPECT_EQ(s.length(), 1001u);
    EXPECT_TRUE(s.seek(5000));
    EXPECT_EQ(s.bytePosition(), 1000u);
    EXPECT_TRUE(s.seek(0));
    ASSERT_TRUE(s.play());
    const std::vector<std::int16_t> out = run(s, 1);
    EXPECT_EQ(out[2 * 200], 5000);
    EXPECT_EQ(out[2 * 400], 0);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.bytePosition(), 1001u);
}

TEST(StreamWithoutDevice, FailsEveryOperationWithoutCrashing) {
    sound::UseManualOutput();
    CloseSoundDevice();
    sys::DebugCapture capture;
    PcmStream s;
    EXPECT_FALSE(s.create("/nonexistent.pcm", 44100, 16, 2));
    EXPECT_EQ(capture.text(),
              "ZUZAV: This function is not valid for the current state of this object.\n");
    EXPECT_FALSE(s.hasBuffer());
    EXPECT_FALSE(s.play());
    EXPECT_FALSE(s.stop());
    EXPECT_FALSE(s.seek(0));
    EXPECT_FALSE(s.setFrequency(44100));
    EXPECT_FALSE(s.setPan(0.0f));
    EXPECT_FALSE(s.service());
    EXPECT_EQ(s.refill(RefillRegion::Whole), 0u);
    EXPECT_TRUE(s.destroy());
    sound::UseSystemOutput();
}

}  // namespace
