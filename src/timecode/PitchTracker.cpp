#include "timecode/PitchTracker.h"

#include <bit>
#include <cmath>

namespace timecode {

namespace {

// Farther than this from the fitted line, in quarters, a crossing starts a new fit.
constexpr double Restart = 0.5;

// The determinant of the rows (a b c), (d e f), (g h i).
double Det3(double a, double b, double c, double d, double e, double f, double g, double h,
            double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace

PitchTracker::PitchTracker(double windowSamples) : window_(windowSamples) {}

void PitchTracker::reset() {
    head_ = 0;
    count_ = 0;
    slope_ = 0.0;
    curve_ = 0.0;
    originTime_ = 0.0;
    originPhase_ = 0.0;
    restarts_ = 0;
    any_ = false;
}

double PitchTracker::phaseAt(double time) const {
    const double dt = time - originTime_;
    return originPhase_ + (slope_ + curve_ * dt) * dt;
}

double PitchTracker::slopeAt(double time) const {
    return slope_ + 2.0 * curve_ * (time - originTime_);
}

int PitchTracker::recentRestarts() const {
    return std::popcount(restarts_);
}

bool PitchTracker::add(std::int64_t boundary, double time) {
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
    return restart;
}

void PitchTracker::fit() {
    const int newest = (head_ + Capacity - 1) % Capacity;
    const double t0 = times_[newest];
    const double p0 = static_cast<double>(boundaries_[newest]);
    originTime_ = t0;
    originPhase_ = p0;
    if (count_ < 2) {
        curve_ = 0.0;
        return;  // the slope stays as it was
    }
    // Least squares in time scaled by the window, so that the sums stay near 1.
    const double scale = 1.0 / window_;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    double q0 = 0.0, q1 = 0.0, q2 = 0.0;
    for (int i = 0; i < count_; ++i) {
        const int k = (head_ + Capacity - 1 - i) % Capacity;
        const double t = (times_[k] - t0) * scale;
        const double p = static_cast<double>(boundaries_[k]) - p0;
        const double t2 = t * t;
        s0 += 1.0;
        s1 += t;
        s2 += t2;
        s3 += t2 * t;
        s4 += t2 * t2;
        q0 += p;
        q1 += t * p;
        q2 += t2 * p;
    }
    double a = 0.0, b = 0.0, c = 0.0;  // phase = a + b t + c t^2, t scaled
    bool solved = false;
    if (count_ >= Curved) {
        // The 3 x 3 normal equations by Cramer's rule.
        const double det = Det3(s0, s1, s2, s1, s2, s3, s2, s3, s4);
        if (std::fabs(det) > 1e-18) {
            a = Det3(q0, s1, s2, q1, s2, s3, q2, s3, s4) / det;
            b = Det3(s0, q0, s2, s1, q1, s3, s2, q2, s4) / det;
            c = Det3(s0, s1, q0, s1, s2, q1, s2, s3, q2) / det;
            solved = true;
        }
    }
    if (!solved) {
        const double det = s0 * s2 - s1 * s1;
        if (det <= 0.0) return;
        b = (s0 * q1 - s1 * q0) / det;
        a = (q0 - b * s1) / s0;
        c = 0.0;
    }
    originPhase_ = p0 + a;
    slope_ = b * scale;
    curve_ = c * scale * scale;
}

double PitchTracker::residual() const {
    if (count_ < 2) return 0.0;
    double sq = 0.0;
    for (int i = 0; i < count_; ++i) {
        const int k = (head_ + Capacity - 1 - i) % Capacity;
        const double d = static_cast<double>(boundaries_[k]) - phaseAt(times_[k]);
        sq += d * d;
    }
    return std::sqrt(sq / count_);
}

}  // namespace timecode
