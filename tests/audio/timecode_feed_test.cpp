// The timecode feed between the capture's thread and the tick: the speed factor it hands the
// mixer in each block (by steering, direction and lock), and the reading the UI thread gets
// while the capture's thread writes, never torn.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/TimecodeFeed.h"
#include "kit/TimecodeSignal.h"
#include "timecode/TimecodeFormat.h"

namespace {

using timecode_kit::Generate;
using timecode_kit::GeneratedSignal;
using timecode_kit::SignalPlan;

GeneratedSignal Record(const char* format, double speed, double seconds = 0.5) {
    SignalPlan plan;
    plan.format = timecode::FindTimecodeFormat(format);
    plan.seconds = seconds;
    plan.speed = speed;
    plan.startSeconds = 30.0;
    return Generate(plan);
}

// Feeds the whole signal in blocks of 256 frames; the factor of the last block.
double FeedAll(TimecodeFeed& feed, const GeneratedSignal& s) {
    double factor = -2.0;
    for (std::size_t at = 0; at < s.count(); at += 256) {
        const std::size_t n = std::min<std::size_t>(256, s.count() - at);
        factor = feed.captured(s.frames.data() + 2 * at, n);
    }
    return factor;
}

TEST(TimecodeFeed, TheFactorFollowsTheRecordWhileItSteersTheLiveDirection) {
    struct Case {
        const char* name;
        double speed;       // the record's; 0: silence at the input
        bool steering;      // absolute or relative mode
        int liveDirection;  // the player's live stream
        double factor;      // -1: no steering
    };
    const Case cases[] = {
        {"steering, forwards", 1.08, true, 1, 1.08},
        {"steering, backwards", -0.7, true, -1, 0.7},
        {"the record turned the other way: silent until the tick swaps", -1.0, true, 1, 0.0},
        {"no signal: silent", 0.0, true, 1, 0.0},
        {"internal mode: no steering", 1.08, false, 1, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimecodeFeed feed(*timecode::FindTimecodeFormat("traktor_a"));
        feed.prepare(44100);
        feed.follow(c.steering, c.liveDirection);
        GeneratedSignal s = Record("traktor_a", c.speed == 0.0 ? 1.0 : c.speed);
        if (c.speed == 0.0) std::fill(s.frames.begin(), s.frames.end(), 0.0f);
        EXPECT_NEAR(FeedAll(feed, s), c.factor, 1e-4);
        const TimecodeFeed::Reading r = feed.latest();
        EXPECT_EQ(r.locked, c.speed != 0.0);
        if (c.speed != 0.0) {
            EXPECT_NEAR(r.pitch, c.speed, 1e-4);
            ASSERT_TRUE(r.hasPlace);
            EXPECT_NEAR(r.placeSeconds, 30.0 + 0.5 * c.speed, 0.02);
        }
    }
}

TEST(TimecodeFeed, NoDecoderBeforeTheDeviceOpens) {
    TimecodeFeed feed(*timecode::FindTimecodeFormat("serato_2a"));
    const GeneratedSignal s = Record("serato_2a", 1.0, 0.1);
    EXPECT_EQ(FeedAll(feed, s), -1.0);
    feed.follow(true, 1);
    EXPECT_EQ(FeedAll(feed, s), 0.0);  // steering a deck it cannot hear: silent
    EXPECT_FALSE(feed.latest().locked);
}

// The UI thread reads while the capture's thread writes: every reading is one the decoder
// gave (locked ones at the record's speed, unlocked ones all zero).
TEST(TimecodeFeed, TheUiThreadNeverSeesATornReading) {
    TimecodeFeed feed(*timecode::FindTimecodeFormat("serato_2a"));
    feed.prepare(44100);
    feed.follow(true, 1);
    const GeneratedSignal s = Record("serato_2a", 1.25, 1.0);
    std::atomic<bool> done{false};
    std::thread capture([&] {
        FeedAll(feed, s);
        done = true;
    });
    int torn = 0, locked = 0;
    while (!done) {
        const TimecodeFeed::Reading r = feed.latest();
        if (r.locked) {
            ++locked;
            torn += std::fabs(r.pitch - 1.25) > 0.01 || r.direction != 1;
        } else {
            torn += r.pitch != 0.0 || r.direction != 0 || r.hasPlace;
        }
    }
    capture.join();
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(feed.latest().locked);
}

}  // namespace
