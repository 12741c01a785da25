#pragma once
// The carrier's phase in quarter cycles, followed through the two channels' zero crossings.
// Each channel's sign flips only once it passes a threshold (a fraction of its recent peak,
// never under a floor), so noise around zero flips nothing; the moment of a flip is the
// channel's last true zero crossing before it, to a fraction of a sample. The two signs name
// the quadrant, and each flip steps the unwrapped quarter count one way or the other.
//
// Quarter q spans phase [q, q + 1) quarters; quarter 4n starts cycle n at the primary's
// upward zero crossing (the primary is sin, the secondary cos, of the phase, once the
// format's phase and polarity are taken out). Audio thread; no allocation.
#include <cstdint>

namespace timecode {

struct CarrierEdge {
    bool primary;           // which channel crossed
    std::int64_t boundary;  // the quarter boundary crossed: phase in quarters, exact
    int step;               // +1 forwards (phase growing), -1 backwards
    double time;            // samples since the decoder started, fractional
};

class CarrierPhase {
  public:
    // `secondarySign` turns the secondary channel into the cos of the phase (+1 or -1);
    // `floor` is the smallest peak taken for a signal, in full scale.
    CarrierPhase(int secondarySign, double sampleRate, float floor);

    // Takes one sample of each channel; returns true and fills `edge` when one crossed.
    // At most one edge a sample: a sample where both flip counts as a glitch (see glitches()).
    bool push(float primary, float secondary, CarrierEdge& edge);

    void reset();

    bool started() const { return started_; }
    std::int64_t quarter() const { return quarter_; }
    // Signs after the threshold: true for positive.
    bool primaryPositive() const { return primary_.positive; }
    std::uint64_t samples() const { return sample_; }
    std::uint32_t glitches() const { return glitches_; }
    float primaryPeak() const { return primaryPeak_; }
    float secondaryPeak() const { return secondaryPeak_; }

  private:
    struct Channel {
        bool positive = false;
        bool known = false;
        float last = 0.0f;
        double lastCrossing = 0.0;
    };
    // Updates one channel; returns true when its sign flipped at the threshold.
    bool follow(Channel& ch, float x, float& peak, double& when);
    static int QuadrantOf(bool sinPositive, bool cosPositive);

    int secondarySign_;
    float floor_;
    float peakDecay_;  // per sample
    Channel primary_;
    Channel secondary_;
    float primaryPeak_ = 0.0f;
    float secondaryPeak_ = 0.0f;
    bool started_ = false;
    std::int64_t quarter_ = 0;
    std::uint64_t sample_ = 0;
    std::uint32_t glitches_ = 0;
};

}  // namespace timecode
