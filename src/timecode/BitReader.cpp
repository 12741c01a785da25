#include "timecode/BitReader.h"

#include <algorithm>

namespace timecode {

namespace {

std::int64_t FloorMod4(std::int64_t v) {
    return ((v % 4) + 4) % 4;
}
std::int64_t FloorDiv4(std::int64_t v) {
    return (v - FloorMod4(v)) / 4;
}

}  // namespace

BitReader::BitReader(int bitQuarter, float decay) : bitQuarter_(bitQuarter), decay_(decay) {}

void BitReader::clear() {
    open_ = false;
    secondaryFit_ = 0.0f;
    secondaryShapes_ = 0.0f;
    for (Kept_& k : kept_) k = {};
}

bool BitReader::edge(const CarrierEdge& edge, std::int64_t& cycle) {
    const std::int64_t at = FloorMod4(edge.boundary - bitQuarter_);
    // Going in: forwards through the half's start, backwards through its end.
    const bool in = (edge.step > 0 && at == 0) || (edge.step < 0 && at == 2);
    if (in) {
        open_ = true;
        spoiled_ = false;
        entry_ = edge.boundary;
        primaryFit_ = 0.0f;
        primaryShapes_ = 0.0f;
        return false;
    }
    if (!open_) return false;
    open_ = false;
    const std::int64_t span = edge.boundary - entry_;
    // Left through the end it came in by: the record turned inside the half.
    if (span != 2 && span != -2) return false;
    if (spoiled_) return false;
    if (primaryShapes_ <= 0.0f || secondaryShapes_ <= 0.0f || secondaryFit_ <= 0.0f) return false;
    const std::int64_t start = span > 0 ? entry_ : edge.boundary;
    cycle = FloorDiv4(start - bitQuarter_);
    Kept_& k = kept_[static_cast<std::size_t>(((cycle % Kept) + Kept) % Kept)];
    k.cycle = cycle;
    // Noise may push it below 0.
    const float height = primaryFit_ / primaryShapes_;
    const float reference = secondaryFit_ / secondaryShapes_;
    k.measure = std::max(0.0f, height / reference);
    return true;
}

bool BitReader::threshold(float& level, float& doubt) const {
    // Two-means in one dimension: start from the mean, then move to the middle of the two
    // groups' means a few times.
    double sum = 0.0;
    int n = 0;
    for (const Kept_& k : kept_) {
        if (k.measure < 0.0f) continue;
        sum += k.measure;
        ++n;
    }
    if (n < 8) return false;
    double t = sum / n;
    double lowMean = 0.0, highMean = 0.0;
    for (int round = 0; round < 4; ++round) {
        double lo = 0.0, hi = 0.0;
        int nl = 0, nh = 0;
        for (const Kept_& k : kept_) {
            if (k.measure < 0.0f) continue;
            if (k.measure > t) {
                hi += k.measure;
                ++nh;
            } else {
                lo += k.measure;
                ++nl;
            }
        }
        if (nl == 0 || nh == 0) return false;
        lowMean = lo / nl;
        highMean = hi / nh;
        t = 0.5 * (lowMean + highMean);
    }
    // Two groups, not one spread by noise: the gap is a real fraction of the peak.
    if (highMean - lowMean < 0.08 * highMean) return false;
    level = static_cast<float>(t);
    doubt = static_cast<float>(0.2 * 0.5 * (highMean - lowMean));
    return true;
}

float BitReader::measure(std::int64_t cycle) const {
    const Kept_& k = kept_[static_cast<std::size_t>(((cycle % Kept) + Kept) % Kept)];
    return k.cycle == cycle ? k.measure : -1.0f;
}

int BitReader::bit(std::int64_t cycle, float level) const {
    const float m = measure(cycle);
    if (m < 0.0f) return -1;
    return m > level ? 1 : 0;
}

int BitReader::sureBit(std::int64_t cycle, float level, float doubt) const {
    const float m = measure(cycle);
    if (m < 0.0f || (m > level - doubt && m < level + doubt)) return -1;
    return m > level ? 1 : 0;
}

}  // namespace timecode
