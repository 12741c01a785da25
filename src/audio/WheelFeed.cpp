#include "audio/WheelFeed.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Mixer.h"

namespace {

constexpr double UnitsPerTurn = 4294967296.0;

// The frames a block of `frames` output frames moves at a speed that goes in a straight line
// from `from` to `to` over the `glide` frames left of its ramp (a frame's step taken before it
// is played, as the mixer does), then stays at `to`.
double Travel(double from, double to, std::uint32_t glide, std::size_t frames) {
    const double n = static_cast<double>(frames);
    const double ramped = std::min(n, static_cast<double>(glide));
    const double rising = glide != 0 ? ramped * (ramped + 1.0) / (2.0 * glide) : 0.0;
    return from * (ramped - rising) + to * (rising + (n - ramped));
}

int SignOf(double x) {
    return x > 0.0 ? 1 : x < 0.0 ? -1 : 0;
}

}  // namespace

void WheelFeed::touch(bool down) {
    if (down) touches_.fetch_add(1, std::memory_order_relaxed);
    touchDown_.store(down, std::memory_order_release);
}

void WheelFeed::turn(double turns) {
    if (!std::isfinite(turns)) return;
    turnUnits_.fetch_add(static_cast<std::int64_t>(std::llround(turns * UnitsPerTurn)),
                         std::memory_order_release);
}

WheelFeed::Steering WheelFeed::steering() const {
    Steering s;
    s.steering = steering_.load(std::memory_order_acquire);
    s.direction = direction_.load(std::memory_order_acquire);
    return s;
}

void WheelFeed::follow(const Follow& state) {
    mayHold_.store(state.mayHold, std::memory_order_relaxed);
    liveDirection_.store(state.liveDirection, std::memory_order_relaxed);
    releaseSpeed_.store(state.releaseSpeed, std::memory_order_relaxed);
    secondsPerTurn_.store(state.secondsPerTurn, std::memory_order_relaxed);
    holds_.store(state.holds, std::memory_order_release);
}

void WheelFeed::play(double factor, std::size_t frames, std::uint32_t rate, int liveDirection) {
    // The mixer's steering: a new factor is reached in a straight line over a declick ramp.
    if (factor != toward_) {
        toward_ = factor;
        glideLeft_ = factor == speed_ ? 0 : sound::DeclickFrames;
    }
    place_ += static_cast<double>(liveDirection) * Travel(speed_, toward_, glideLeft_, frames) /
              static_cast<double>(rate);
    const std::uint32_t ramped =
        static_cast<std::uint32_t>(std::min<std::size_t>(frames, glideLeft_));
    speed_ = ramped == glideLeft_ ? toward_ : speed_ + ramped * (toward_ - speed_) / glideLeft_;
    glideLeft_ -= ramped;
}

double WheelFeed::SpeedFor(double frames, std::size_t block) const {
    // A new factor f is reached over a fresh ramp: the block moves a + b f frames.
    const double a = Travel(speed_, 0.0, sound::DeclickFrames, block);
    const double b = Travel(speed_, 1.0, sound::DeclickFrames, block) - a;
    // Slowing down from speed_ may carry the record past the place: it stops at once.
    return std::clamp((frames - a) / b, 0.0, FastestSpeed);
}

bool WheelFeed::steer(std::size_t frames, std::uint32_t rate, double* factor) {
    if (rate == 0) return false;
    const std::uint32_t touches = touches_.load(std::memory_order_acquire);
    const bool pressedSince = touches != touchesSeen_;
    touchesSeen_ = touches;
    const std::int64_t units = turnUnits_.load(std::memory_order_acquire);
    if (units != unitsSeen_) sinceCount_ = 0.0;
    const bool handDown = touchDown_.load(std::memory_order_acquire) || pressedSince ||
                          (autoTouch_ && sinceCount_ * 1000.0 < AutoTouchReleaseMs);
    const bool mayHold = mayHold_.load(std::memory_order_relaxed);
    const bool holds = holds_.load(std::memory_order_acquire);
    const int live = liveDirection_.load(std::memory_order_relaxed);

    const Phase before = phase_;
    if (handDown && mayHold) {
        if (phase_ != Phase::Holding) {
            // The grab: the record stops under the hand, and the wheel's place is where it
            // comes to rest after the ramp; the counts of this very block move it on.
            phase_ = Phase::Holding;
            grabUnits_ = unitsSeen_;
            const double was = releaseSpeed_.load(std::memory_order_relaxed);
            speed_ = toward_ = SignOf(was) == live ? std::fabs(was) : 0.0;
            glideLeft_ = 0;
            const double slide = speed_ * (sound::DeclickFrames - 1) / 2.0;  // frames
            place_ = -live * slide / static_cast<double>(rate);
        }
    } else if (phase_ == Phase::Holding) {
        phase_ = Phase::Releasing;
    }
    if (phase_ == Phase::Releasing && !holds) phase_ = Phase::Idle;
    unitsSeen_ = units;
    sinceCount_ += static_cast<double>(frames) / static_cast<double>(rate);

    if (phase_ == Phase::Idle) {
        steering_.store(false, std::memory_order_release);
        if (before == Phase::Idle) return false;
        *factor = -1.0;  // back to the motor's speed, which the tick has set
        return true;
    }

    double speed = 0.0;  // signed: + forwards in the track
    if (phase_ == Phase::Holding) {
        const double wheel = static_cast<double>(units - grabUnits_) / UnitsPerTurn *
                             secondsPerTurn_.load(std::memory_order_relaxed);
        const double behind = (wheel - place_) * static_cast<double>(rate);  // frames
        // Within half a frame the record is where the wheel says: it stands still.
        if (std::fabs(behind) >= 0.5) {
            // This block covers the share of the way that a catch-up of CatchUpSeconds would.
            const double share = 1.0 - std::exp(-static_cast<double>(frames) /
                                                (CatchUpSeconds * static_cast<double>(rate)));
            const int way = SignOf(behind);
            speed = way == live ? way * SpeedFor(std::fabs(behind) * share, frames) : way;
        }
    } else {
        speed = releaseSpeed_.load(std::memory_order_relaxed);
    }
    const int wants = SignOf(speed) != 0 ? SignOf(speed) : (live != 0 ? live : 1);
    direction_.store(wants, std::memory_order_relaxed);
    steering_.store(true, std::memory_order_release);
    // Only the live stream moves: the other way waits for the tick to swap streams.
    const double f = SignOf(speed) == live ? std::min(std::fabs(speed), FastestSpeed) : 0.0;
    play(f, frames, rate, live);
    *factor = f;
    return true;
}
