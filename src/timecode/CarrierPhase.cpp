#include "timecode/CarrierPhase.h"

#include <cmath>

namespace timecode {

namespace {

// A channel flips when it passes this fraction of its recent peak on the other side of zero:
// well above 20 dB of noise, well below a 0 bit's peak.
constexpr float Hysteresis = 0.3f;
// The peak follower's time constant, seconds: slow against a cycle at full speed, quick
// against a hand slowing the record.
constexpr double PeakSeconds = 0.02;

}  // namespace

CarrierPhase::CarrierPhase(int secondarySign, double sampleRate, float floor)
    : secondarySign_(secondarySign >= 0 ? 1 : -1),
      floor_(floor),
      peakDecay_(static_cast<float>(std::exp(-1.0 / (PeakSeconds * sampleRate)))) {}

void CarrierPhase::reset() {
    primary_ = {};
    secondary_ = {};
    primaryPeak_ = 0.0f;
    secondaryPeak_ = 0.0f;
    started_ = false;
    quarter_ = 0;
    sample_ = 0;
    glitches_ = 0;
}

int CarrierPhase::QuadrantOf(bool sinPositive, bool cosPositive) {
    if (sinPositive) return cosPositive ? 0 : 1;
    return cosPositive ? 3 : 2;
}

bool CarrierPhase::follow(Channel& ch, float x, float& peak, double& when) {
    const float a = std::fabs(x);
    peak = a > peak ? a : peak * peakDecay_;
    // The last true zero crossing, by linear interpolation between this sample and the last.
    if ((x >= 0.0f) != (ch.last >= 0.0f)) {
        const double fraction = static_cast<double>(ch.last) / (static_cast<double>(ch.last) - x);
        ch.lastCrossing = static_cast<double>(sample_) - 1.0 + fraction;
    }
    ch.last = x;
    const float threshold = std::max(floor_, Hysteresis * peak);
    bool flipped = false;
    if (!ch.known) {
        if (a >= threshold && peak >= floor_) {
            ch.known = true;
            ch.positive = x > 0.0f;
        }
    } else if (ch.positive ? x <= -threshold : x >= threshold) {
        ch.positive = !ch.positive;
        when = ch.lastCrossing;
        flipped = true;
    }
    return flipped;
}

bool CarrierPhase::push(float primary, float secondary, CarrierEdge& edge) {
    const int before = QuadrantOf(primary_.positive, secondary_.positive);
    double primaryWhen = 0.0;
    double secondaryWhen = 0.0;
    const bool primaryFlip = follow(primary_, primary, primaryPeak_, primaryWhen);
    const bool secondaryFlip =
        follow(secondary_, secondarySign_ * secondary, secondaryPeak_, secondaryWhen);
    ++sample_;
    if (!started_) {
        if (primary_.known && secondary_.known) {
            started_ = true;
            quarter_ = QuadrantOf(primary_.positive, secondary_.positive);
        }
        return false;
    }
    if (!primaryFlip && !secondaryFlip) return false;
    const int after = QuadrantOf(primary_.positive, secondary_.positive);
    const int turn = (after - before + 4) % 4;
    if (turn == 2) {
        // Both flipped at once: no carrier does that; take the quadrant and say so.
        ++glitches_;
        quarter_ += 2;
        return false;
    }
    edge.primary = primaryFlip;
    edge.time = primaryFlip ? primaryWhen : secondaryWhen;
    if (turn == 1) {
        edge.step = 1;
        ++quarter_;
        edge.boundary = quarter_;
    } else {
        edge.step = -1;
        edge.boundary = quarter_;
        --quarter_;
    }
    return true;
}

}  // namespace timecode
