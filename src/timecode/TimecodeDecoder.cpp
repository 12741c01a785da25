#include "timecode/TimecodeDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace timecode {

namespace {

// Quieter than this (full scale) is no signal: a lifted needle's hum and hiss.
constexpr float SilenceFloor = 0.002f;
// The fit spans at most this much of the carrier, seconds.
constexpr double FitSeconds = 0.03;
// Locking takes this many quarter steps in one direction, with no restart of the fit among
// the last 16 secondary crossings: six cycles, which noise never strings together.
constexpr int LockRun = 24;
// Without an edge for eight quarters at the last speed (but at least 10 ms and at most 50 ms),
// the needle is up or a hand holds the record.
constexpr double QuietQuarters = 8.0;
constexpr double MinQuietSeconds = 0.01;
constexpr double MaxQuietSeconds = 0.05;
// Noise, not a hand: this many turns among the last 16 edges, or restarts of the fit among
// the last 16 secondary crossings.
constexpr int NoiseTurns = 5;
constexpr int NoiseRestarts = 8;
// Rumble filter corner, Hz: far below the slowest carrier a hand makes that still counts.
constexpr double DcHz = 5.0;

// The rates the decoder takes, frames per second; others (and NaN) become the nearest.
constexpr double MinRate = 8000.0;
constexpr double MaxRate = 768000.0;

double UsableRate(double rate) {
    if (!(rate >= MinRate)) return MinRate;
    return rate > MaxRate ? MaxRate : rate;
}

// The carrier's sine and cosine at a phase in quarter cycles. The whole quarters turn the pair
// over; the fraction is a short polynomial about the quarter's middle (error below 1e-7, far
// below what the bit reader's floats hold), once a sample on the audio path.
struct CarrierShape {
    float sine;
    float cosine;
};

CarrierShape ShapeAt(double quarters) {
    const double whole = std::floor(quarters);
    const int quadrant = static_cast<int>(whole - 4.0 * std::floor(whole / 4.0));
    // a in [-pi/4, pi/4): the angle from the quarter's middle.
    const double a = (quarters - whole - 0.5) * (0.5 * 3.14159265358979323846);
    const double a2 = a * a;
    const double sa = a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 / 362880))));
    const double ca = 1.0 + a2 * (-0.5 + a2 * (1.0 / 24 + a2 * (-1.0 / 720 + a2 / 40320)));
    // At the middle of the quarter sin = cos = sqrt(1/2); the angle a moves both from there.
    constexpr double Half = 0.70710678118654752440;
    const double s = Half * (ca + sa);  // sin(pi/4 + a)
    const double c = Half * (ca - sa);  // cos(pi/4 + a)
    switch (quadrant) {
        case 0:
            return {static_cast<float>(s), static_cast<float>(c)};
        case 1:
            return {static_cast<float>(c), static_cast<float>(-s)};
        case 2:
            return {static_cast<float>(-s), static_cast<float>(-c)};
        default:
            return {static_cast<float>(-c), static_cast<float>(s)};
    }
}

}  // namespace

TimecodeDecoder::TimecodeDecoder(const TimecodeFormat& format, double sampleRate)
    : format_(format),
      sampleRate_(UsableRate(sampleRate)),
      table_(format),
      carrier_(format.secondaryPhaseDegrees > 0 ? 1 : -1, sampleRate_, SilenceFloor),
      pitch_(FitSeconds * sampleRate_),
      bits_(format.bitOnNegativePeak ? 2 : 0,
            static_cast<float>(std::exp(-format.cyclesPerSecond / (2.0 * sampleRate_)))),
      position_(format, table_),
      bitSign_(format.bitOnNegativePeak ? -1.0f : 1.0f),
      secondarySign_(format.secondaryPhaseDegrees > 0 ? 1.0f : -1.0f),
      primaryIndex_(format.primary == StereoChannel::Left ? 0 : 1),
      quartersPerSample_(4.0 * format.cyclesPerSecond / sampleRate_),
      dcPole_(static_cast<float>(1.0 - 2.0 * 3.14159265358979 * DcHz / sampleRate_)) {}

void TimecodeDecoder::reset() {
    carrier_.reset();
    pitch_.reset();
    bits_.clear();
    position_.clear();
    inLast_[0] = inLast_[1] = 0.0f;
    outLast_[0] = outLast_[1] = 0.0f;
    run_ = 0;
    lastStep_ = 0;
    turns_ = 0;
    lastEdgeTime_ = 0.0;
    glitches_ = 0;
    locked_ = false;
    reading_ = {};
}

const TimecodeReading& TimecodeDecoder::process(const float* interleaved, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) frame(interleaved[2 * i], interleaved[2 * i + 1]);
    report();
    return reading_;
}

const TimecodeReading& TimecodeDecoder::process(const std::int16_t* interleaved,
                                                std::size_t frames) {
    constexpr float Scale = 1.0f / 32768.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        frame(interleaved[2 * i] * Scale, interleaved[2 * i + 1] * Scale);
    }
    report();
    return reading_;
}

void TimecodeDecoder::frame(float left, float right) {
    // A broken input's NaN or infinity would stay in the filter for good: take it as silence.
    const float in[2] = {std::fabs(left) <= 1e6f ? left : 0.0f,
                         std::fabs(right) <= 1e6f ? right : 0.0f};
    float out[2];
    for (int c = 0; c < 2; ++c) {
        out[c] = in[c] - inLast_[c] + dcPole_ * outLast_[c];
        inLast_[c] = in[c];
        outLast_[c] = out[c];
    }
    const float primary = out[primaryIndex_];
    const float secondary = out[1 - primaryIndex_];

    CarrierEdge edge;
    const bool crossed = carrier_.push(primary, secondary, edge);
    if (carrier_.glitches() != glitches_) {
        // Both channels flipped at once: the count of quarters may have slipped.
        glitches_ = carrier_.glitches();
        position_.doubt();
    }
    if (crossed) {
        const bool turned = lastStep_ != 0 && edge.step != lastStep_;
        run_ = edge.step == lastStep_ ? run_ + 1 : 1;
        lastStep_ = edge.step;
        turns_ = (turns_ << 1) | (turned ? 1u : 0u);
        lastEdgeTime_ = edge.time;
        if (edge.primary) {
            std::int64_t cycle = 0;
            if (bits_.edge(edge, cycle) && locked_) position_.bitRead(bits_, cycle, edge.step);
        } else {
            if (pitch_.add(edge.boundary, edge.time)) position_.doubt();
        }
        if (!locked_) {
            locked_ = run_ >= LockRun && pitch_.fitted() >= 8 && pitch_.recentRestarts() == 0;
        } else if (std::popcount(turns_ & 0xffffu) >= NoiseTurns ||
                   pitch_.recentRestarts() >= NoiseRestarts) {
            locked_ = false;
        }
        if (!locked_) position_.clear();
    }
    // The carrier's shape at this sample, from the fitted phase, once there is a fit.
    if (pitch_.fitted() < 3) bits_.spoil();
    const double now = static_cast<double>(carrier_.samples()) - 1.0;
    const CarrierShape shape = ShapeAt(pitch_.phaseAt(now));
    const bool inBitHalf = carrier_.primaryPositive() != format_.bitOnNegativePeak;
    bits_.sample(bitSign_ * primary, bitSign_ * shape.sine, secondarySign_ * secondary,
                 shape.cosine, inBitHalf);
}

void TimecodeDecoder::report() {
    const double now = static_cast<double>(carrier_.samples()) - 1.0;
    const double lastSlope = std::fabs(pitch_.slopeAt(lastEdgeTime_));
    const double quiet =
        std::clamp(lastSlope > 0.0 ? QuietQuarters / lastSlope : MaxQuietSeconds * sampleRate_,
                   MinQuietSeconds * sampleRate_, MaxQuietSeconds * sampleRate_);
    if (locked_ && now - lastEdgeTime_ > quiet) {
        locked_ = false;
        position_.clear();
        bits_.clear();
        pitch_.reset();
        run_ = 0;
    }
    reading_ = {};
    if (!locked_) return;
    // A quarter of a quarter cycle of scatter about the fit is as bad as it gets.
    if (pitch_.fitted() >= 3) {
        reading_.quality = static_cast<float>(std::clamp(1.0 - pitch_.residual() / 0.25, 0.0, 1.0));
    }

    // Between edges the phase moves less than a quarter: a record that stops shows it.
    double slope = pitch_.slopeAt(now);
    const double elapsed = now - lastEdgeTime_;
    if (elapsed > 0.0) {
        const double bound = 1.5 / elapsed;
        slope = std::clamp(slope, -bound, bound);
    }
    reading_.locked = true;
    reading_.pitch = slope / quartersPerSample_;
    reading_.direction = reading_.pitch > 0.0 ? 1 : (reading_.pitch < 0.0 ? -1 : lastStep_);

    if (position_.valid()) {
        const double q = static_cast<double>(carrier_.quarter());
        const double phase = std::clamp(pitch_.phaseAt(now), q, q + 1.0);
        const double cycle = position_.recordCycle(phase / 4.0);
        if (cycle >= 0.0 && cycle < static_cast<double>(format_.readableCycles)) {
            reading_.positionSeconds = CyclesToSeconds(format_, cycle);
        }
    }
}

}  // namespace timecode
