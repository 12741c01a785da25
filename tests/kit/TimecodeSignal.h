#pragma once
// A generated timecode record for the tests and the benchmark: any format, a speed profile
// (the phase stays continuous through every change), wow, noise, needle drops, and the truth
// of every frame: the record's speed and the needle's place.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "timecode/ShiftRegister.h"
#include "timecode/TimecodeFormat.h"

namespace timecode_kit {

using timecode::TimecodeFormat;

// From `atSeconds`, the speed goes to `speed` (linearly over `rampSeconds`, 0 for a jump).
struct SpeedChange {
    double atSeconds;
    double speed;
    double rampSeconds = 0.0;
};

// A hand scratching from `atSeconds` for `seconds`: the speed swings as
// centre - depth * sin(2 pi hz t), a ramp every 2 ms, then goes back to `centre`.
inline std::vector<SpeedChange> Scratch(double atSeconds, double seconds, double centre,
                                        double depth, double hz) {
    std::vector<SpeedChange> changes;
    constexpr double Step = 0.002;
    for (double t = 0.0; t < seconds; t += Step) {
        changes.push_back(
            {atSeconds + t, centre - depth * std::sin(2.0 * M_PI * hz * (t + Step)), Step});
    }
    changes.push_back({atSeconds + seconds, centre, 0.0});
    return changes;
}

// At `atSeconds` the needle lifts for `liftSeconds` (silence) and lands at `toSeconds` of
// the record.
struct NeedleDrop {
    double atSeconds;
    double toSeconds;
    double liftSeconds = 0.0;
};

// What reaches the input: the record, white noise (independent on each channel, or the same
// on both), a mains hum with its harmonics on both channels, or nothing.
enum class Source { Record, NoiseOnly, MonoNoise, Hum, Silence };

struct SignalPlan {
    const TimecodeFormat* format = nullptr;
    double sampleRate = 44100.0;
    double seconds = 1.0;
    Source source = Source::Record;
    double startSeconds = 60.0;  // the needle's place at the first frame
    double speed = 1.0;          // the speed at the first frame
    std::vector<SpeedChange> changes;
    std::vector<NeedleDrop> drops;
    double leadSilenceSeconds = 0.0;  // silence before the needle lands
    double wowDepth = 0.0;            // e.g. 0.002 for 0.2 %
    double wowHz = 0.55;              // once a turn at 33 1/3 rpm
    double snrDb = std::numeric_limits<double>::infinity();
    double level = 0.5;  // peak of a 1 bit, full scale (also the noise's RMS for NoiseOnly)
    // The height of a 0 bit's peak as a fraction of a 1 bit's: our choice, not a published
    // figure; the decoder learns the real one from the signal.
    double zeroPeakRatio = 0.75;
    std::uint32_t noiseSeed = 7;
};

struct GeneratedSignal {
    std::vector<float> frames;     // interleaved left, right
    std::vector<double> speed;     // per frame; 0 while the needle is up
    std::vector<double> position;  // per frame, seconds of the record; NaN while up
    std::vector<bool> onRecord;    // per frame
    std::size_t count() const { return speed.size(); }
};

// The bit pressed at any cycle, stepping one register along the record.
class PressedBits {
  public:
    explicit PressedBits(const TimecodeFormat& format) : register_(format), code_(format.seed) {}
    int at(std::int64_t cycle) {
        while (index_ < cycle) {
            code_ = register_.forward(code_);
            ++index_;
        }
        while (index_ > cycle) {
            code_ = register_.backward(code_);
            --index_;
        }
        return register_.newestBit(code_);
    }

  private:
    timecode::ShiftRegister register_;
    std::uint32_t code_;
    std::int64_t index_ = 0;
};

inline GeneratedSignal Generate(const SignalPlan& plan) {
    const TimecodeFormat& f = *plan.format;
    const double rate = plan.sampleRate;
    const std::size_t n = static_cast<std::size_t>(std::llround(plan.seconds * rate));
    GeneratedSignal out;
    out.frames.assign(2 * n, 0.0f);
    out.speed.assign(n, 0.0);
    out.position.assign(n, std::numeric_limits<double>::quiet_NaN());
    out.onRecord.assign(n, false);
    std::mt19937 random(plan.noiseSeed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    if (plan.source == Source::Silence) return out;
    if (plan.source == Source::NoiseOnly) {
        for (float& s : out.frames) s = static_cast<float>(plan.level * gauss(random));
        return out;
    }
    if (plan.source == Source::MonoNoise || plan.source == Source::Hum) {
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = plan.level * gauss(random);
            if (plan.source == Source::Hum) {
                v = plan.level * (std::sin(2.0 * M_PI * 50.0 * t) +
                                  0.3 * std::sin(2.0 * M_PI * 150.0 * t + 0.4) +
                                  0.1 * std::sin(2.0 * M_PI * 250.0 * t + 1.1));
            }
            out.frames[2 * i] = out.frames[2 * i + 1] = static_cast<float>(v);
        }
        return out;
    }

    PressedBits pressed(f);
    const int p = f.primary == timecode::StereoChannel::Left ? 0 : 1;
    const double shift = f.secondaryPhaseDegrees * M_PI / 180.0;
    double cycles = plan.startSeconds * f.cyclesPerSecond;  // the needle's place, cycles
    double speed = plan.speed;                              // before wow
    double from = speed;
    const SpeedChange* ramp = nullptr;
    std::size_t nextChange = 0;
    std::size_t nextDrop = 0;
    double liftedUntil = -1.0;
    double power = 0.0;
    std::size_t powered = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        while (nextChange < plan.changes.size() && plan.changes[nextChange].atSeconds <= t) {
            ramp = &plan.changes[nextChange++];
            from = speed;
        }
        if (ramp != nullptr) {
            const double into = t - ramp->atSeconds;
            if (ramp->rampSeconds <= 0.0 || into >= ramp->rampSeconds) {
                speed = ramp->speed;
                ramp = nullptr;
            } else {
                speed = from + (ramp->speed - from) * into / ramp->rampSeconds;
            }
        }
        while (nextDrop < plan.drops.size() && plan.drops[nextDrop].atSeconds <= t) {
            const NeedleDrop& d = plan.drops[nextDrop++];
            liftedUntil = d.atSeconds + d.liftSeconds;
            cycles = d.toSeconds * f.cyclesPerSecond -
                     d.liftSeconds * f.cyclesPerSecond * speed;  // lands at toSeconds
        }
        const double wow = 1.0 + plan.wowDepth * std::sin(2.0 * M_PI * plan.wowHz * t);
        const double v = speed * wow;
        const bool on = t >= plan.leadSilenceSeconds && t >= liftedUntil;
        if (on) {
            const double whole = std::floor(cycles);
            const double frac = cycles - whole;
            const bool bitHalf = f.bitOnNegativePeak ? frac >= 0.5 : frac < 0.5;
            double height = 1.0;
            if (bitHalf && pressed.at(static_cast<std::int64_t>(whole)) == 0) {
                height = plan.zeroPeakRatio;
            }
            const double a = plan.level * height * std::sin(2.0 * M_PI * frac);
            const double b = plan.level * std::sin(2.0 * M_PI * frac + shift);
            out.frames[2 * i + p] = static_cast<float>(a);
            out.frames[2 * i + 1 - p] = static_cast<float>(b);
            out.speed[i] = v;
            out.position[i] = cycles / f.cyclesPerSecond;
            out.onRecord[i] = true;
            power += a * a + b * b;
            powered += 2;
        }
        cycles += v * f.cyclesPerSecond / rate;
    }
    if (std::isfinite(plan.snrDb) && powered > 0) {
        const double sigma = std::sqrt(power / powered) * std::pow(10.0, -plan.snrDb / 20.0);
        for (float& s : out.frames) s += static_cast<float>(sigma * gauss(random));
    }
    return out;
}

}  // namespace timecode_kit
