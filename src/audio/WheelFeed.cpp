#include "audio/WheelFeed.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Mixer.h"

namespace {

constexpr double UnitsPerTurn = 4294967296.0;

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
    const double perFrame = static_cast<double>(liveDirection) / static_cast<double>(rate);
    for (std::size_t i = 0; i < frames; ++i) {
        if (glideLeft_ != 0) {
            speed_ += (toward_ - speed_) / static_cast<double>(glideLeft_);
            --glideLeft_;
        }
        place_ += speed_ * perFrame;
    }
}

double WheelFeed::SpeedFor(double frames, std::size_t block) const {
    // From speed_, a new factor f is reached in a straight line over the ramp (or the part of
    // it that falls in this block) and held for the rest: the block moves a + b f frames.
    const double n = static_cast<double>(block);
    const double ramp = std::min(n, static_cast<double>(sound::DeclickFrames));
    const double rising = ramp * (ramp + 1.0) / (2.0 * sound::DeclickFrames);
    const double a = speed_ * (ramp - rising);
    const double b = rising + (n - ramp);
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
