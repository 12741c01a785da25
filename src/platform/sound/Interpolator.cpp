#include "platform/sound/Interpolator.h"

#include <algorithm>
#include <cmath>

namespace sound {

namespace {

// Cutoff as a fraction of the input's Nyquist frequency (at speed 1): 20.5 kHz at 44100 Hz.
// The kernel's transition band (about 7.8 kHz wide: flat to 16.6 kHz, stopped from 24.4 kHz)
// keeps every image of what lies below 19.7 kHz out of the output.
constexpr double Cutoff = 0.93;
// Kaiser window shape: about 110 dB of stopband attenuation, below what 16 bits resolve.
constexpr double Beta = 11.0;

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        const double t = x / (2.0 * k);
        term *= t * t;
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// The continuous kernel at x samples from its centre; zero from HalfTaps on.
double Kernel(double x) {
    const double half = Interpolator::HalfTaps;
    if (std::fabs(x) >= half) return 0.0;
    const double pi = 3.14159265358979323846;
    const double arg = pi * Cutoff * x;
    const double sinc = x == 0.0 ? Cutoff : std::sin(arg) / (pi * x);
    const double r = x / half;
    return sinc * BesselI0(Beta * std::sqrt(1.0 - r * r)) / BesselI0(Beta);
}

// The sum of the weights, four running sums side by side (each add need not wait for the one
// before).
float SumOf(const float* w, int count) {
    float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int m = 0;
    for (; m + 4 <= count; m += 4)
        for (int k = 0; k < 4; ++k) s[k] += w[m + k];
    for (; m < count; ++m) s[0] += w[m];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

const Interpolator& Interpolator::instance() {
    static const Interpolator table;
    return table;
}

Interpolator::Interpolator() {
    phaseTable_.resize(static_cast<size_t>(Phases + 1) * Taps);
    for (int j = 0; j <= Phases; ++j)
        for (int m = 0; m < Taps; ++m)
            phaseTable_[static_cast<size_t>(j) * Taps + m] =
                static_cast<float>(Kernel(m - HalfTaps + 1 - static_cast<double>(j) / Phases));
    kernel_.resize(static_cast<size_t>(HalfTaps) * Phases + 2);
    for (size_t i = 0; i < kernel_.size(); ++i)
        kernel_[i] = static_cast<float>(Kernel(static_cast<double>(i) / Phases));
}

int Interpolator::weights(double frac, double speed, float* w, int* first) const {
    int count;
    float sum;
    if (speed <= 1.0) {
        // The kernel at its own width: every tap lies the same fraction between two phases.
        const double p = frac * Phases;
        const int j = std::min(static_cast<int>(p), Phases - 1);
        const float t = static_cast<float>(p - j);
        const float* a = &phaseTable_[static_cast<size_t>(j) * Taps];
        const float* b = a + Taps;
        for (int m = 0; m < Taps; ++m) w[m] = a[m] + t * (b[m] - a[m]);
        sum = SumOf(w, Taps);
        *first = -HalfTaps + 1;
        count = Taps;
    } else {
        const double stretch = std::min(speed, MaxStretch);
        const int reach = static_cast<int>(std::ceil(HalfTaps * stretch));
        const double scale = Phases / stretch;
        const double limit = static_cast<double>(HalfTaps) * Phases;
        count = 2 * reach;
        *first = -reach + 1;
        for (int m = 0; m < count; ++m) {
            const double x = std::fabs((*first + m) - frac) * scale;
            float v = 0.0f;
            if (x < limit) {
                const int i = static_cast<int>(x);
                const float t = static_cast<float>(x - i);
                v = kernel_[i] + t * (kernel_[i + 1] - kernel_[i]);
            }
            w[m] = v;
        }
        sum = SumOf(w, count);
    }
    const float norm = 1.0f / sum;
    for (int m = 0; m < count; ++m) w[m] *= norm;
    return count;
}

}  // namespace sound
