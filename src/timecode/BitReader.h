#pragma once
// The bits under the needle. A bit is the height of the primary's peak in one half of its
// cycle. Each height is a least-squares fit of the samples to the carrier's shape (the sin
// and cos of the phase the pitch tracker fitted), which is the best a single half can do
// against white noise and does not care where the samples fall. The primary's height over
// its bit half is divided by the secondary's over the last two cycles or so, so neither the
// record's speed nor the input's gain moves the measure. The measures of the last 64 cycles
// are kept by cycle (a scratch back over a cycle measures it again), and a measure is a 1
// when it sits above the middle of the two groups that the kept measures form. Audio thread;
// fixed storage.
#include <array>
#include <cstdint>

#include "timecode/CarrierPhase.h"

namespace timecode {

class BitReader {
  public:
    static constexpr int Kept = 64;

    // `bitQuarter`: the quarter (0 or 2) where the half that carries the bit begins.
    // `decay`: per sample, for the secondary's height (about two cycles).
    BitReader(int bitQuarter, float decay);

    // One sample, after the carrier has seen it. `primary` is signed so that the bit's peak
    // is positive and `shape` is the carrier's shape there, signed the same way; `secondary`
    // is signed as the cos of the phase and `secondaryShape` is that cos. `inBitHalf` says
    // the primary's sign is the bit's.
    void sample(float primary, float shape, float secondary, float secondaryShape, bool inBitHalf) {
        secondaryFit_ = secondaryFit_ * decay_ + secondary * secondaryShape;
        secondaryShapes_ = secondaryShapes_ * decay_ + secondaryShape * secondaryShape;
        if (!open_ || !inBitHalf) return;
        primaryFit_ += primary * shape;
        primaryShapes_ += shape * shape;
    }

    // The carrier's shape is not known at this sample: the open half measures nothing.
    void spoil() { spoiled_ = true; }

    // A primary crossing. Returns true when it closed a whole half (entered at one end, left
    // at the other) and sets `cycle` to the cycle that half belongs to.
    bool edge(const CarrierEdge& edge, std::int64_t& cycle);

    // The measure's threshold from the kept measures; false while they do not yet form two
    // groups.
    // `doubt` is the band around it, a fifth of the way to each group's mean, where a measure
    // is not sure enough to look a place up with.
    bool threshold(float& level, float& doubt) const;
    // The bit kept for `cycle` under `level`: 0, 1, or -1 when none is kept.
    int bit(std::int64_t cycle, float level) const;
    // The same, but -1 as well when the measure lies within `doubt` of `level`.
    int sureBit(std::int64_t cycle, float level, float doubt) const;
    // The measure kept for `cycle`, or a negative number.
    float measure(std::int64_t cycle) const;

    void clear();

  private:
    struct Kept_ {
        std::int64_t cycle = 0;
        float measure = -1.0f;
    };
    int bitQuarter_;
    bool open_ = false;
    bool spoiled_ = false;
    std::int64_t entry_ = 0;
    float decay_;
    float primaryFit_ = 0.0f;  // sum of sample times shape over the open half
    float primaryShapes_ = 0.0f;
    float secondaryFit_ = 0.0f;  // the same for the secondary, decaying
    float secondaryShapes_ = 0.0f;
    std::array<Kept_, Kept> kept_{};
};

}  // namespace timecode
