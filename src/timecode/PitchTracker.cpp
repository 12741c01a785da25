#include "timecode/PitchTracker.h"

#include <bit>
#include <cmath>

namespace timecode {

namespace {

// Farther than this from the fitted line, in quarters, a crossing starts a new fit.
constexpr double Restart = 0.5;

}  // namespace

PitchTracker::PitchTracker(double windowSamples) : window_(windowSamples) {}

void PitchTracker::reset() {
    head_ = 0;
    count_ = 0;
    slope_ = 0.0;
    originTime_ = 0.0;
    originPhase_ = 0.0;
    residual_ = 0.0;
    restarts_ = 0;
    any_ = false;
}

double PitchTracker::phaseAt(double time) const {
    return originPhase_ + slope_ * (time - originTime_);
}

int PitchTracker::recentRestarts() const {
    return std::popcount(restarts_);
}

void PitchTracker::add(std::int64_t boundary, double time) {
    bool restart = false;
    if (count_ >= 3) {
        restart = std::fabs(phaseAt(time) - static_cast<double>(boundary)) > Restart;
    } else if (count_ >= 1) {
        // Too few to fit: a crossing must at least continue the last one's way.
        const int last = (head_ + Capacity - 1) % Capacity;
        const std::int64_t step = boundary - boundaries_[last];
        if (count_ >= 2) {
            const int before = (head_ + Capacity - 2) % Capacity;
            const std::int64_t previous = boundaries_[last] - boundaries_[before];
            restart = step != previous;
        }
    }
    restarts_ = static_cast<std::uint16_t>((restarts_ << 1) | (restart ? 1 : 0));
    if (restart) count_ = 0;
    times_[head_] = time;
    boundaries_[head_] = boundary;
    head_ = (head_ + 1) % Capacity;
    if (count_ < Capacity) ++count_;
    // Keep the window: drop the oldest crossings beyond it, but never below three.
    while (count_ > 3) {
        const int oldest = (head_ + Capacity - count_) % Capacity;
        if (time - times_[oldest] <= window_) break;
        --count_;
    }
    lastTime_ = time;
    any_ = true;
    fit();
}

void PitchTracker::fit() {
    const int newest = (head_ + Capacity - 1) % Capacity;
    const double t0 = times_[newest];
    const double p0 = static_cast<double>(boundaries_[newest]);
    if (count_ < 2) {
        originTime_ = t0;
        originPhase_ = p0;
        residual_ = 0.0;
        return;  // the slope stays as it was
    }
    double st = 0.0, sp = 0.0, stt = 0.0, stp = 0.0;
    for (int i = 0; i < count_; ++i) {
        const int k = (head_ + Capacity - 1 - i) % Capacity;
        const double t = times_[k] - t0;
        const double p = static_cast<double>(boundaries_[k]) - p0;
        st += t;
        sp += p;
        stt += t * t;
        stp += t * p;
    }
    const double n = count_;
    const double det = n * stt - st * st;
    if (det <= 0.0) return;
    slope_ = (n * stp - st * sp) / det;
    const double meanT = st / n;
    const double meanP = sp / n;
    originTime_ = t0 + meanT;
    originPhase_ = p0 + meanP;
    double sq = 0.0;
    for (int i = 0; i < count_; ++i) {
        const int k = (head_ + Capacity - 1 - i) % Capacity;
        const double d = static_cast<double>(boundaries_[k]) - phaseAt(times_[k]);
        sq += d * d;
    }
    residual_ = std::sqrt(sq / n);
}

}  // namespace timecode
