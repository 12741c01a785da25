// The jog wheel between the ticks: a touch holds the record still at once, the record then
// follows the wheel's turns place for place, a turn the other way waits for the tick's swap, a
// wheel let go hands the record back to the motor and steering ends once the tick has seen it,
// and the deck's refusals (needle up, Jog, the mouse) leave the wheel out. Driven block by
// block as an output's audio thread does, with the mixer played alongside to check that the
// place the feed believes in is where the voice really went.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/WheelFeed.h"
#include "platform/sound/Mixer.h"

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr std::size_t Block = 256;
constexpr double SecondsPerTurn = 60.0 / 45.0;

struct Deck {
    WheelFeed feed;
    WheelFeed::Follow state;
    sound::Mixer mixer;
    sound::Mixer::Voice* voice;
    bool steered = false;
    double lastFactor = -1.0;

    explicit Deck(bool autoTouch = false) : feed(autoTouch) {
        state.mayHold = true;
        state.liveDirection = 1;
        state.releaseSpeed = 1.0;
        state.secondsPerTurn = SecondsPerTurn;
        feed.follow(state);
        voice = mixer.addVoice(1, 8 * Rate, Rate);
        mixer.play(voice, true);
    }
    // One block as an output plays it.
    void block() {
        double f = -1.0;
        steered = feed.steer(Block, Rate, &f);
        if (steered) {
            mixer.steer(f);
            lastFactor = f;
        }
        std::vector<std::int16_t> out(2 * Block);
        mixer.render(out.data(), Block);
    }
    void blocks(int n) {
        for (int i = 0; i < n; ++i) block();
    }
    // The tick: what it saw goes back to the feed.
    void tick(bool holds) {
        state.holds = holds;
        feed.follow(state);
    }
    std::uint64_t consumed() const { return mixer.consumed(voice); }
};

TEST(WheelFeed, AnUntouchedWheelLeavesTheMixerAlone) {
    Deck d;
    d.blocks(4);
    EXPECT_FALSE(d.steered);
    EXPECT_FALSE(d.feed.steering().steering);
}

TEST(WheelFeed, ATouchStopsTheRecordInTheNextBlock) {
    Deck d;
    d.blocks(4);
    d.feed.touch(true);
    d.block();
    EXPECT_TRUE(d.steered);
    EXPECT_EQ(d.lastFactor, 0.0);
    EXPECT_TRUE(d.feed.steering().steering);
    const std::uint64_t at = d.consumed();
    d.blocks(20);
    EXPECT_EQ(d.consumed(), at);
}

TEST(WheelFeed, TheRecordFollowsTheWheelPlaceForPlace) {
    // Turns of a touched wheel, each spread over blocks as a hand's counts arrive; the voice
    // ends where the turns say (one turn is 4/3 s of the track at 45 rpm) and stands there.
    struct Case {
        const char* name;
        std::vector<double> turnsPerBlock;  // repeated for `blocks` blocks each
        int blocks;
    };
    for (const Case& c : {Case{"slow forwards", {0.002}, 100}, Case{"fast forwards", {0.01}, 60},
                          Case{"one jump", {0.25}, 1}}) {
        SCOPED_TRACE(c.name);
        Deck d;
        d.feed.touch(true);
        d.block();
        d.tick(true);
        const std::uint64_t at = d.consumed();
        double turned = 0.0;
        for (int i = 0; i < c.blocks; ++i) {
            for (double t : c.turnsPerBlock) {
                d.feed.turn(t);
                turned += t;
            }
            d.block();
        }
        d.blocks(100);  // catch up and settle
        const double wanted = turned * SecondsPerTurn * Rate;
        EXPECT_NEAR(static_cast<double>(d.consumed() - at), wanted, 2.0);
        const std::uint64_t settled = d.consumed();
        d.blocks(20);
        EXPECT_EQ(d.consumed(), settled);
    }
}

TEST(WheelFeed, ATurnTheOtherWayWaitsForTheSwapThenCatchesUp) {
    Deck d;
    d.feed.touch(true);
    d.block();
    d.tick(true);
    d.feed.turn(-0.05);
    d.block();
    // The live stream runs forwards: the record holds still and the tick is asked to swap.
    EXPECT_EQ(d.lastFactor, 0.0);
    EXPECT_EQ(d.feed.steering().direction, -1);
    d.blocks(5);
    // The tick swaps: the reversed stream (here the same voice) runs the other way.
    d.state.liveDirection = -1;
    d.tick(true);
    const std::uint64_t at = d.consumed();
    d.blocks(100);
    EXPECT_NEAR(static_cast<double>(d.consumed() - at), 0.05 * SecondsPerTurn * Rate, 2.0);
}

TEST(WheelFeed, LetGoTheRecordRunsAtTheMotorsSpeedAndSteeringEndsOnceTheTickSawIt) {
    Deck d;
    d.feed.touch(true);
    d.block();
    d.tick(true);
    d.blocks(4);
    d.state.releaseSpeed = 1.08;  // the motor at +8 %
    d.tick(true);
    d.feed.touch(false);
    d.block();
    EXPECT_TRUE(d.steered);
    EXPECT_DOUBLE_EQ(d.lastFactor, 1.08);
    d.blocks(3);
    EXPECT_TRUE(d.feed.steering().steering);  // the tick has not seen the release yet
    d.tick(false);
    d.block();
    EXPECT_TRUE(d.steered);
    EXPECT_EQ(d.lastFactor, -1.0);
    EXPECT_FALSE(d.feed.steering().steering);
    d.block();
    EXPECT_FALSE(d.steered);
}

TEST(WheelFeed, ATouchShorterThanABlockStillGrabs) {
    Deck d;
    d.feed.touch(true);
    d.feed.touch(false);
    d.block();
    EXPECT_TRUE(d.steered);
    EXPECT_EQ(d.lastFactor, 0.0);
}

TEST(WheelFeed, TheDeckCanLeaveTheWheelOut) {
    // A lifted needle, Jog on or the mouse on the record: the deck says the wheel may not hold.
    Deck d;
    d.state.mayHold = false;
    d.tick(false);
    d.feed.touch(true);
    d.feed.turn(0.1);
    d.blocks(4);
    EXPECT_FALSE(d.steered);
    // Taken away while it holds: the record goes back to the motor.
    d.state.mayHold = true;
    d.tick(false);
    d.block();
    EXPECT_EQ(d.lastFactor, 0.0);
    d.tick(true);
    d.state.mayHold = false;
    d.tick(true);
    d.block();
    EXPECT_DOUBLE_EQ(d.lastFactor, 1.0);
}

TEST(WheelFeed, AWheelWithoutATouchSensorHoldsWhileCountsComeIn) {
    Deck d(true);
    d.blocks(2);
    EXPECT_FALSE(d.steered);
    d.feed.turn(0.01);
    d.block();
    EXPECT_TRUE(d.steered);
    d.tick(true);
    // No counts for longer than the wheel's release time: let go.
    const int quiet = static_cast<int>(AutoTouchReleaseMs / 1000.0 * Rate / Block) + 2;
    d.blocks(quiet);
    EXPECT_DOUBLE_EQ(d.lastFactor, 1.0);
}

}  // namespace
