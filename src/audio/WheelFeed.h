#pragma once
// A DJ controller's jog wheel, heard between the ticks. The controller's MIDI threads tell the
// feed of each touch and turn as it arrives; the output's audio thread, before each block it
// plays, turns them into the player's speed at once (sound::SteerSource): a touched wheel holds
// the record still, and the record then follows the wheel's turns, place for place (one turn
// of the wheel is one turn of the record), so a scratch swung back and forth comes back to the
// frame it started from; a wheel let go hands the record back to the motor. The deck's tick
// still runs the hand's maths for the platter, the readouts and the picture, hands the player
// the live direction the feed asks for, and tells the feed after each tick what the deck
// allows (a lifted needle, a ruling timecode, Jog or the mouse on the record leave the wheel
// out). The stream that plays backwards is swapped in by the tick: until it is, a turn the
// other way holds the record still and the place it asks for waits.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/sound/Steering.h"

// Without counts for this long, a wheel that cannot sense touch counts as let go.
constexpr double AutoTouchReleaseMs = 60.0;

class WheelFeed : public sound::SteerSource {
  public:
    // What the deck says after each tick.
    struct Follow {
        bool mayHold = false;     // a touched wheel may take the record now
        bool holds = false;       // the tick's hand maths see the wheel holding it
        int liveDirection = 0;    // the player's live stream: +1, -1; 0 silent
        double releaseSpeed = 0;  // the record's speed once let go: 1.0 = the track's own rate
        double secondsPerTurn = 60.0 / 45.0;  // of the track, one turn of the record
    };
    // What the tick reads: whether the wheel rules the speed, and which way the player's live
    // stream must run for it (+1, -1).
    struct Steering {
        bool steering = false;
        int direction = 1;
    };

    // A wheel without a touch sensor: counts coming in mean a hand on it (until none came for
    // AutoTouchReleaseMs). Before the first message.
    explicit WheelFeed(bool autoTouch = false) : autoTouch_(autoTouch) {}

    // Any thread (the controller's): the touch sensor pressed or let go; the wheel turned by
    // `turns` (clockwise positive).
    void touch(bool down);
    void turn(double turns);

    // UI thread.
    Steering steering() const;
    void follow(const Follow& state);

    // The output's audio thread.
    bool steer(std::size_t frames, std::uint32_t rate, double* factor) override;

    // How far behind the wheel's place the record may fall: the time the record takes to
    // catch up with a place the wheel has jumped to.
    static constexpr double CatchUpSeconds = 0.008;
    // The fastest the hand plays the record, times its own rate.
    static constexpr double FastestSpeed = 4.0;

  private:
    enum class Phase { Idle, Holding, Releasing };
    // The factor (>= 0) that moves the record `frames` frames over a block of `block` frames,
    // gliding there from where it plays now as the mixer does.
    double SpeedFor(double frames, std::size_t block) const;
    // Moves the played place on over the block as the mixer does: to `factor` over a declick
    // ramp, in the live direction.
    void play(double factor, std::size_t frames, std::uint32_t rate, int liveDirection);

    const bool autoTouch_;
    // From the controller.
    std::atomic<bool> touchDown_{false};
    std::atomic<std::uint32_t> touches_{0};  // presses so far: one shorter than a block counts
    std::atomic<std::int64_t> turnUnits_{0};  // turns so far, in 2^-32 of a turn
    // From the deck.
    std::atomic<bool> mayHold_{false};
    std::atomic<bool> holds_{false};
    std::atomic<int> liveDirection_{0};
    std::atomic<double> releaseSpeed_{0.0};
    std::atomic<double> secondsPerTurn_{60.0 / 45.0};
    // To the deck.
    std::atomic<bool> steering_{false};
    std::atomic<int> direction_{1};

    // The audio thread's own.
    Phase phase_ = Phase::Idle;
    std::uint32_t touchesSeen_ = 0;
    std::int64_t unitsSeen_ = 0;
    std::int64_t grabUnits_ = 0;
    double sinceCount_ = 1e9;  // seconds since the latest count
    double place_ = 0.0;       // seconds of the track played since the grab
    double speed_ = 0.0;       // the mixer's factor, as it glides
    double toward_ = 0.0;      // the factor it glides to
    std::uint32_t glideLeft_ = 0;
};
