#pragma once
// The platter's speed from the carrier's phase: a straight line fitted (least squares) to the
// recent secondary zero crossings, whose phases are exact whatever the peaks' heights (the
// bits modulate only the primary). When a crossing lands more than half a quarter off the
// line, the record changed speed (a hand, a reversal, a needle drop): the fit starts again
// from that crossing, so a change is followed within a few crossings instead of a window.
// Audio thread; fixed storage, no allocation.
#include <array>
#include <cstdint>

namespace timecode {

class PitchTracker {
  public:
    // `windowSamples`: the longest stretch of crossings fitted.
    explicit PitchTracker(double windowSamples);

    // A secondary crossing: boundary in quarters, time in samples.
    void add(std::int64_t boundary, double time);
    void reset();

    // Phase speed in quarters per sample, signed; 0 until two crossings are fitted.
    double slope() const { return slope_; }
    // The fitted phase in quarters at `time`.
    double phaseAt(double time) const;
    // Crossings in the current fit.
    int fitted() const { return count_; }
    // Root mean square distance of the fitted crossings from the line, quarters.
    double residual() const { return residual_; }
    // Restarts within the last 16 crossings (one bit each).
    int recentRestarts() const;
    double lastTime() const { return lastTime_; }
    bool any() const { return any_; }

  private:
    void fit();

    static constexpr int Capacity = 256;
    double window_;
    std::array<double, Capacity> times_{};
    std::array<std::int64_t, Capacity> boundaries_{};
    int head_ = 0;   // next slot to write
    int count_ = 0;  // crossings in the fit, newest at head_ - 1
    double slope_ = 0.0;
    double originTime_ = 0.0;  // the fit is phase = originPhase_ + slope_ * (t - originTime_)
    double originPhase_ = 0.0;
    double residual_ = 0.0;
    std::uint16_t restarts_ = 0;
    double lastTime_ = 0.0;
    bool any_ = false;
};

}  // namespace timecode
