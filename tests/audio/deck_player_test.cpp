// The deck player on the manual output: the rate of a platter speed, swaps between the forward
// and reversed streams at mirrored positions, silence, cues, the end of the track, pan, and
// tracks whose files are missing or empty.
#include <cmath>
#include <random>

#include "kit/AudioTestKit.h"
#include "audio/DeckPlayer.h"

namespace {

using audiotest::FrameCoded;
using audiotest::FrameHeard;
using audiotest::Reversed;
using audiotest::TickFrames;

int LargestStep(const std::vector<std::int16_t>& out) {
    int worst = 0;
    for (std::size_t i = 2; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - out[i - 2]));
    return worst;
}

class Deck : public audiotest::ManualSound {
  protected:
    // Opens a frame-coded stereo track of `frames` frames at 44100 Hz, started at speed 0 as
    // track loading leaves it.
    void load(std::uint32_t frames) {
        const std::vector<std::int16_t> track = FrameCoded(frames);
        forward = write("F.TMP", track);
        reverse = write("R.TMP", Reversed(track));
        length = 4 * frames;
        ASSERT_TRUE(deck.open(forward, reverse, length, 44100, 16, 2));
        deck.setPan(0.0f);
        deck.setSpeed(0.0f);
        ASSERT_TRUE(deck.start());
    }

    // One deck tick: the frames of 33 ms pass, then the speed and the poll.
    std::vector<std::int16_t> tick(float rpm, int ticks = 1) {
        std::vector<std::int16_t> all;
        for (int t = 0; t < ticks; ++t) {
            const std::vector<std::int16_t> block = pull(TickFrames);
            all.insert(all.end(), block.begin(), block.end());
            deck.setSpeed(rpm);
            deck.service();
        }
        return all;
    }

    std::uint32_t bytesAt() const {
        return static_cast<std::uint32_t>(std::llround(deck.position() * length));
    }

    void TearDown() override {
        deck.close();
        ManualSound::TearDown();
    }

    DeckPlayer deck;
    std::string forward, reverse;
    std::uint32_t length = 0;
};

TEST(DeckPlayerRate, FollowsThePlatterSpeed) {
    // Not started: setSpeed only records the rate.
    struct {
        float rpm;
        std::int32_t rate;
    } cases[] = {
        {45.0f, 44100},   {46.8f, 45863},   {-45.0f, -44100},  {0.1f, 0},
        {0.1021f, 100},   {-0.1021f, -100}, {150.0f, 100000},  {-150.0f, -100000},
        {33.333f, 32666}, {102.04f, 99999}, {102.05f, 100000}, {0.0f, 0},
        {NAN, 0},         {INFINITY, 0},    {-0.0f, 0},        {1e30f, 0},
    };
    DeckPlayer deck;
    EXPECT_EQ(deck.referenceRpm(), 45.0f);
    EXPECT_EQ(deck.rateHz(), 0);
    ASSERT_TRUE(deck.open("/nonexistent/F", "/nonexistent/R", 1000000, 44100, 16, 2));
    EXPECT_EQ(deck.rateHz(), 44100);  // until the first setSpeed
    for (const auto& c : cases) {
        EXPECT_TRUE(deck.setSpeed(c.rpm));
        EXPECT_EQ(deck.rateHz(), c.rate) << c.rpm;
    }
    EXPECT_FALSE(deck.isSounding());
}

TEST(DeckPlayerClosed, AnswersWithoutATrack) {
    DeckPlayer deck;
    EXPECT_FALSE(deck.start());
    EXPECT_FALSE(deck.isStarted());
    EXPECT_FALSE(deck.isSounding());
    EXPECT_FALSE(deck.setPosition(0.5f));
    EXPECT_FALSE(deck.setPan(0.0f));
    EXPECT_EQ(deck.position(), 0.0);
    EXPECT_EQ(deck.lengthSeconds(), 0.0);
    EXPECT_TRUE(deck.setSpeed(45.0f));
    EXPECT_TRUE(deck.service());
    EXPECT_TRUE(deck.stop());
    EXPECT_TRUE(deck.close());
    EXPECT_TRUE(deck.close());
    // The program's one player exists before main and starts closed.
    EXPECT_FALSE(deckPlayer.isSounding());
}

TEST_F(Deck, OpensParkedAtTheStartAndSoundsWithTheFirstAudibleSpeed) {
    load(100000);
    EXPECT_NEAR(deck.lengthSeconds(), 100000.0 / 44100.0, 1e-12);
    EXPECT_TRUE(deck.isStarted());
    EXPECT_FALSE(deck.isSounding());
    EXPECT_EQ(deck.rateHz(), 0);
    tick(0.05f, 3);  // below the silence floor
    EXPECT_FALSE(deck.isSounding());
    EXPECT_EQ(deck.position(), 0.0);
    tick(45.0f);
    EXPECT_TRUE(deck.isSounding());
    const std::vector<std::int16_t> out = tick(45.0f, 2);
    EXPECT_EQ(bytesAt(), 4 * 2 * TickFrames);
    EXPECT_EQ(FrameHeard(out, 1000), 1000);
}

TEST_F(Deck, StartOnAStartedDeckDoesNothing) {
    load(100000);
    tick(45.0f, 2);
    const std::uint32_t at = bytesAt();
    EXPECT_TRUE(deck.start());
    tick(45.0f);
    EXPECT_EQ(bytesAt(), at + 4 * TickFrames);
}

TEST_F(Deck, ReversingSwapsStreamsAtTheMirroredPosition) {
    load(200000);
    tick(45.0f, 31);  // sounding from the end of the first tick: 30 ticks played
    const std::uint32_t p = bytesAt();
    ASSERT_EQ(p, 4 * 30 * TickFrames);
    deck.setSpeed(-45.0f);  // the reversed stream goes on from the same instant
    EXPECT_EQ(deck.rateHz(), -44100);
    EXPECT_EQ(bytesAt(), p);
    std::vector<std::int16_t> back = tick(-45.0f, 10);
    EXPECT_EQ(bytesAt(), p - 4 * 10 * TickFrames);
    // Backwards: the frames before p, latest first.
    EXPECT_EQ(FrameHeard(back, 500), static_cast<long>(p / 4) - 1 - 500);
    deck.setSpeed(45.0f);
    EXPECT_EQ(bytesAt(), p - 4 * 10 * TickFrames);
    const std::vector<std::int16_t> again = tick(45.0f, 2);
    EXPECT_EQ(FrameHeard(again, 500), static_cast<long>(p / 4) - 10 * TickFrames + 500);
}

TEST_F(Deck, ReversingAtTheStartKeepsOneFrame) {
    load(100000);
    deck.setSpeed(-45.0f);  // forward stream at byte 0: the reversed one goes one frame short of
                            // its end
    EXPECT_EQ(bytesAt(), 4u);
    EXPECT_TRUE(deck.isSounding());
    tick(-45.0f);
    EXPECT_FALSE(deck.isSounding());  // ran off the start of the track
    EXPECT_EQ(deck.position(), 0.0);
    EXPECT_TRUE(deck.isStarted());
    EXPECT_EQ(deck.rateHz(), -44100);
}

TEST_F(Deck, SilenceParksTheOtherStreamAndResumesOnTheSameFrame) {
    load(200000);
    tick(45.0f, 20);
    const std::uint32_t p = bytesAt();
    ASSERT_EQ(p, 4 * 19 * TickFrames);
    // The speed drops before the tick's poll: the stream stops where it has played to (the
    // frames of this tick included), and the reversed one is parked at its mirror.
    tick(0.0f);
    EXPECT_FALSE(deck.isSounding());
    EXPECT_EQ(deck.rateHz(), 0);
    const std::uint32_t stopped = bytesAt();
    EXPECT_EQ(stopped, p + 4 * TickFrames);
    tick(0.0f, 3);
    EXPECT_EQ(bytesAt(), stopped);
    // Forward again, placed from the parked stream's mirror: the same frame.
    deck.setSpeed(45.0f);
    EXPECT_EQ(bytesAt(), stopped);
    const std::vector<std::int16_t> out = tick(45.0f);
    EXPECT_EQ(FrameHeard(out, 700), static_cast<long>(stopped / 4) + 700);
    EXPECT_EQ(bytesAt(), stopped + 4 * TickFrames);
    // Silence, then backward from there.
    deck.setSpeed(0.0f);
    deck.setSpeed(-45.0f);
    EXPECT_EQ(bytesAt(), stopped + 4 * TickFrames);
    const std::vector<std::int16_t> back = tick(-45.0f);
    EXPECT_EQ(FrameHeard(back, 700), static_cast<long>(stopped / 4) + TickFrames - 1 - 700);
}

TEST_F(Deck, ADirectionChangeBetweenPollsGoesOnFromWhereTheSoundIs) {
    load(200000);
    tick(45.0f, 11);   // 10 ticks played and polled
    pull(TickFrames);  // one more tick's frames play before the tick changes direction
    deck.setSpeed(-45.0f);
    EXPECT_EQ(bytesAt(), 4 * 11 * TickFrames);
    const std::vector<std::int16_t> back = tick(-45.0f);
    EXPECT_EQ(FrameHeard(back, 600), static_cast<long>(11 * TickFrames) - 1 - 600);
}

TEST_F(Deck, ASpeedGivingTheSameRateChangesNothing) {
    load(30000);
    tick(45.0f, 25);  // past the end: the forward stream stopped itself
    EXPECT_FALSE(deck.isSounding());
    EXPECT_EQ(bytesAt(), length);
    tick(45.0f, 2);
    EXPECT_FALSE(deck.isSounding());
    tick(46.0f);  // same direction: a new frequency for the stopped stream only
    EXPECT_FALSE(deck.isSounding());
    EXPECT_EQ(deck.rateHz(), 45080);
}

TEST_F(Deck, AtTheEndACueOrAReversalBringsTheSoundBack) {
    load(30000);
    tick(45.0f, 25);
    ASSERT_FALSE(deck.isSounding());
    EXPECT_TRUE(deck.setPosition(0.5f));
    EXPECT_TRUE(deck.isSounding());
    EXPECT_EQ(bytesAt(), 60000u);
    tick(45.0f, 25);
    ASSERT_FALSE(deck.isSounding());
    // Backwards from the end: the reversed stream starts at its offset 0.
    deck.setSpeed(-45.0f);
    EXPECT_TRUE(deck.isSounding());
    EXPECT_EQ(bytesAt(), length);
    const std::vector<std::int16_t> out = tick(-45.0f);
    EXPECT_EQ(FrameHeard(out, 500), 30000 - 1 - 500);
}

TEST_F(Deck, ACueWhileSilentDoesNotStartAStream) {
    load(30000);
    tick(45.0f, 25);
    ASSERT_FALSE(deck.isSounding());
    deck.setSpeed(0.05f);  // silence
    EXPECT_TRUE(deck.setPosition(0.5f));
    EXPECT_FALSE(deck.isSounding());
}

TEST_F(Deck, SetPositionPlacesBothStreamsAtTheMirror) {
    // 1,000,000 bytes; 0.3333 is byte 333296 forward and 666704 reversed.
    for (float speed : {45.0f, -45.0f}) {
        load(250000);
        tick(speed, 2);
        EXPECT_TRUE(deck.setPosition(0.3333f));
        EXPECT_DOUBLE_EQ(deck.position(), 0.333296);
        const std::vector<std::int16_t> out = tick(speed);
        const long expected = speed > 0 ? 333296 / 4 + 500 : 333296 / 4 - 1 - 500;
        EXPECT_EQ(FrameHeard(out, 500), expected) << speed;
        deck.close();
    }
}

TEST_F(Deck, SetPositionClampsTheFraction) {
    load(250000);
    const struct {
        float fraction;
        double position;
    } cases[] = {{-0.5f, 0.0}, {2.0f, 1.0}, {0.25f, 0.25}, {NAN, 0.0}, {1.0f, 1.0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(deck.setPosition(c.fraction));
        EXPECT_EQ(deck.position(), c.position) << c.fraction;
    }
    // At the end, backwards: the reversed stream sits at 0, the end of the track.
    deck.setPosition(2.0f);
    deck.setSpeed(-45.0f);
    EXPECT_EQ(deck.position(), 1.0);
    EXPECT_TRUE(deck.isSounding());
}

TEST_F(Deck, PanReachesBothStreams) {
    const std::string level = write("L.TMP", std::vector<std::int16_t>(2 * 50000, 20000));
    ASSERT_TRUE(deck.open(level, level, 200000, 44100, 16, 2));
    EXPECT_TRUE(deck.setPan(-1.0f));
    deck.setSpeed(0.0f);
    deck.start();
    std::vector<std::int16_t> out = tick(45.0f, 2);
    EXPECT_EQ(out[2 * 2000], 20000);
    EXPECT_EQ(out[2 * 2000 + 1], 0);
    deck.setSpeed(-45.0f);
    out = tick(-45.0f);
    EXPECT_EQ(out[2 * 1000], 20000);
    EXPECT_EQ(out[2 * 1000 + 1], 0);
}

TEST_F(Deck, SwapsAndCuesDoNotClick) {
    // A 1 kHz sine: around each swap and cue, no step larger than the sine's own.
    const std::uint32_t frames = 441000;
    std::vector<std::int16_t> sine(2 * frames);
    for (std::uint32_t n = 0; n < frames; ++n)
        sine[2 * n] = sine[2 * n + 1] = static_cast<std::int16_t>(
            std::lrint(20000.0 * std::sin(2 * 3.14159265358979 * 1000.0 * n / 44100)));
    ASSERT_TRUE(
        deck.open(write("S.TMP", sine), write("T.TMP", Reversed(sine)), 4 * frames, 44100, 16, 2));
    deck.setSpeed(0.0f);
    deck.start();
    float speed = 45.0f;
    tick(speed, 3);
    const int sineStep =
        static_cast<int>(std::ceil(20000.0 * 2 * std::sin(3.14159265 * 1000 / 44100)));
    for (int event = 0; event < 10; ++event) {
        if (event % 2 == 0)
            speed = -speed;
        else
            deck.setPosition(0.1f * event);
        deck.setSpeed(speed);
        const std::vector<std::int16_t> out = pull(600);
        EXPECT_LE(LargestStep(out), sineStep * 3 / 2) << event;
        tick(speed, 2);
    }
}

TEST_F(Deck, AtTheTracksOwnRateTheDevicePlaysTheSamplesThemselves) {
    // White noise over the whole band to 22 kHz, written straight into the two files: at
    // 45 rpm the output is the file's samples to the bit, forward across the ring's refills,
    // backward after a swap, and in Left/Right mono on its side with the other side silent.
    // Only the declick ramps at the start and at the swap (128 frames) are left out.
    constexpr std::uint32_t Frames = 400000;
    constexpr std::size_t Ramp = 128;
    const struct {
        std::uint32_t channels;
        float pan;
    } cases[] = {{2, 0.0f}, {1, -1.0f}, {1, 1.0f}};
    std::mt19937 random(192);
    std::uniform_int_distribution<int> any(-32768, 32767);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, pan " + std::to_string(c.pan));
        std::vector<std::int16_t> track(static_cast<std::size_t>(Frames) * c.channels);
        for (std::int16_t& v : track) v = static_cast<std::int16_t>(any(random));
        std::vector<std::int16_t> reversed(track.size());
        for (std::uint32_t n = 0; n < Frames; ++n)
            for (std::uint32_t k = 0; k < c.channels; ++k)
                reversed[(Frames - 1 - n) * c.channels + k] = track[n * c.channels + k];
        ASSERT_TRUE(deck.open(write("N.TMP", track), write("M.TMP", reversed),
                              Frames * 2 * c.channels, 44100, 16, c.channels));
        deck.setPan(c.pan);
        deck.setSpeed(0.0f);
        deck.start();
        // Output frame `at` of `out` must be file frame n.
        auto expectFrame = [&](const std::vector<std::int16_t>& out, std::size_t at,
                               std::uint32_t n) {
            int left = track[n * c.channels], right = track[n * c.channels + c.channels - 1];
            if (c.pan < 0.0f) right = 0;
            if (c.pan > 0.0f) left = 0;
            return out[2 * at] == left && out[2 * at + 1] == right;
        };
        tick(45.0f);  // the stream starts at the end of this tick
        const std::vector<std::int16_t> ahead = tick(45.0f, 200);
        std::size_t wrong = 0;
        for (std::size_t j = Ramp; j < ahead.size() / 2; ++j)
            if (!expectFrame(ahead, j, static_cast<std::uint32_t>(j))) ++wrong;
        EXPECT_EQ(wrong, 0u) << "forward";

        const std::uint32_t played = 200 * TickFrames;
        deck.setSpeed(-45.0f);
        const std::vector<std::int16_t> back = tick(-45.0f, 150);
        wrong = 0;
        for (std::size_t k = Ramp; k < back.size() / 2; ++k)
            if (!expectFrame(back, k, played - 1 - static_cast<std::uint32_t>(k))) ++wrong;
        EXPECT_EQ(wrong, 0u) << "backward";
        deck.close();
        pull(TickFrames);
    }
}

TEST_F(Deck, AMissingFileKeepsTheDeckSilentAndReportsIt) {
    sys::DebugCapture capture;
    const std::string missing = (dir / "gone.TMP").string();
    const std::string reversed = write("R.TMP", FrameCoded(1000));
    ASSERT_TRUE(deck.open(missing, reversed, 4000, 44100, 16, 2));
    EXPECT_NE(capture.text().find("ZUZAV: The requested object was not found.(" + missing + ")\n"),
              std::string::npos);
    deck.setSpeed(0.0f);
    EXPECT_TRUE(deck.start());
    std::vector<std::int16_t> out = tick(45.0f, 3);
    EXPECT_FALSE(deck.isSounding());
    for (std::int16_t v : out) ASSERT_EQ(v, 0);
    EXPECT_EQ(deck.position(), 0.0);
    EXPECT_TRUE(deck.setPosition(0.5f));
    EXPECT_TRUE(deck.close());
}

TEST_F(Deck, AnEmptyTrackHasNoLengthAndNoPosition) {
    const std::string empty = writeBytes("E.TMP", nullptr, 0);
    ASSERT_TRUE(deck.open(empty, empty, 0, 44100, 16, 2));
    deck.setSpeed(0.0f);
    deck.start();
    tick(45.0f, 2);
    EXPECT_EQ(deck.lengthSeconds(), 0.0);
    EXPECT_EQ(deck.position(), 0.0);
    EXPECT_FALSE(deck.isSounding());
    tick(-45.0f, 2);
    EXPECT_EQ(deck.position(), 0.0);
    EXPECT_FALSE(deck.isSounding());
}

TEST_F(Deck, FilesOfDifferentLengthsKeepThePositionInTheTrack) {
    // The reversed file is longer than the length the deck was given.
    const std::string f = write("F.TMP", FrameCoded(10000));
    const std::string r = write("R.TMP", Reversed(FrameCoded(30000)));
    ASSERT_TRUE(deck.open(f, r, 40000, 44100, 16, 2));
    deck.setSpeed(0.0f);
    deck.start();
    for (float speed : {45.0f, -45.0f, -45.0f, 45.0f, -45.0f}) {
        for (int t = 0; t < 20; ++t) {
            tick(speed);
            ASSERT_GE(deck.position(), 0.0);
            ASSERT_LE(deck.position(), 1.0);
        }
        deck.setPosition(0.9f);
    }
}

TEST_F(Deck, ANewTrackAfterBackwardPlayStartsForwardFromItsStart) {
    load(100000);
    tick(45.0f, 10);
    tick(-45.0f, 2);
    deck.close();
    EXPECT_FALSE(deck.isStarted());
    EXPECT_EQ(deck.rateHz(), -44100);  // kept through close
    load(100000);
    deck.setSpeed(45.0f);
    EXPECT_EQ(deck.position(), 0.0);
    const std::vector<std::int16_t> out = tick(45.0f);
    EXPECT_EQ(FrameHeard(out, 700), 700);
}

}  // namespace

TEST_F(Deck, ThePositionBetweenPollsIsWhereTheSoundIs) {
    load(200000);
    tick(45.0f, 11);  // 10 ticks played and polled
    EXPECT_EQ(bytesAt(), 4 * 10 * TickFrames);
    pull(500);  // frames the mixer plays before the next poll
    EXPECT_EQ(bytesAt(), 4 * (10 * TickFrames + 500));
    deck.setSpeed(-45.0f);
    pull(200);  // backwards now
    EXPECT_EQ(bytesAt(), 4 * (10 * TickFrames + 500 - 200));
}
