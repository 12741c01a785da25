#pragma once
// Band-limited interpolation of a sampled signal at a fractional read position: a
// Kaiser-windowed sinc, tabulated in Phases phases per sample and interpolated linearly
// between neighbouring phases. When the signal is read faster than the device rate the kernel
// is stretched by the speed, so that what would fold back above the device's Nyquist
// frequency is filtered away first. Any thread: the table is built once and only read.
#include <vector>

namespace sound {

class Interpolator {
  public:
    // Zero crossings of the kernel on each side of the read position, at speed 1 or below.
    static constexpr int HalfTaps = 20;
    static constexpr int Taps = 2 * HalfTaps;
    // Table phases per sample.
    static constexpr int Phases = 512;
    // Speeds (input frames per output frame) above this are filtered as if they were this.
    static constexpr double MaxStretch = 2.5;
    // Frames the kernel may touch on each side of the read position: ceil(HalfTaps * MaxStretch)
    // plus one. Readers keep this much valid signal around the position.
    static constexpr int Reach = 51;
    static constexpr int MaxWeights = 2 * Reach;

    // The one table of the process.
    static const Interpolator& instance();

    // Weights for the frames at offsets first .. first + count - 1 from the frame at or before
    // the read position; frac (0 <= frac < 1) is the position past that frame, speed the input
    // frames consumed per output frame. The weights sum to 1. Returns count; w holds
    // MaxWeights.
    int weights(double frac, double speed, float* w, int* first) const;

  private:
    Interpolator();
    // phaseTable_[j * Taps + m]: the kernel at m - HalfTaps + 1 - j / Phases, j in 0..Phases.
    std::vector<float> phaseTable_;
    // kernel_[i]: the kernel at i / Phases, i in 0 .. HalfTaps * Phases + 1 (the last is 0).
    std::vector<float> kernel_;
};

}  // namespace sound
