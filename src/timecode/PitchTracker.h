#pragma once
// The platter's speed from the carrier's phase: a parabola fitted (least squares) to the
// recent secondary zero crossings, whose phases are exact whatever the peaks' heights (the
// bits modulate only the primary); the parabola follows a hand speeding the record up or
// slowing it down. When a crossing lands more than half a quarter off the curve, the record
// changed speed at once (a reversal, a needle drop): the fit starts again from that
// crossing, so a change is followed within a few crossings instead of a window.
// Audio thread; fixed storage, no allocation.
#include <array>
#include <cstdint>

namespace timecode {

class PitchTracker {
  public:
    // `windowSamples`: the longest stretch of crossings fitted.
    explicit PitchTracker(double windowSamples);

    // A secondary crossing: boundary in quarters, time in samples. Returns true when it
    // restarted the fit (the record's phase jumped or its speed changed at once).
    bool add(std::int64_t boundary, double time);
    void reset();

    // Phase speed in quarters per sample at the newest crossing, signed; 0 until two
    // crossings are fitted.
    double slope() const { return slope_; }
    // The same at `time`.
    double slopeAt(double time) const;
    // The fitted phase in quarters at `time`.
    double phaseAt(double time) const;
    // Crossings in the current fit.
    int fitted() const { return count_; }
    // Root mean square distance of the fitted crossings from the line, quarters.
    double residual() const;
    // Restarts within the last 16 crossings (one bit each).
    int recentRestarts() const;
    double lastTime() const { return lastTime_; }
    bool any() const { return any_; }

  private:
    void fit();

    static constexpr int Capacity = 256;
    static constexpr int Curved = 6;  // crossings before the fit bends
    double window_;
    std::array<double, Capacity> times_{};
    std::array<std::int64_t, Capacity> boundaries_{};
    int head_ = 0;   // next slot to write
    int count_ = 0;  // crossings in the fit, newest at head_ - 1
    // The fit is phase = originPhase_ + slope_ * dt + curve_ * dt^2, dt = t - originTime_.
    double slope_ = 0.0;
    double curve_ = 0.0;
    double originTime_ = 0.0;
    double originPhase_ = 0.0;
    std::uint16_t restarts_ = 0;
    double lastTime_ = 0.0;
    bool any_ = false;
};

}  // namespace timecode
