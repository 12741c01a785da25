#pragma once
// Runs a decoder over a generated signal in blocks and judges its readings against the truth.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "timecode/TimecodeDecoder.h"
#include "TimecodeSignal.h"

namespace timecode_kit {

struct BlockReading {
    std::size_t end;  // frames read so far; the reading is at frame end - 1
    timecode::TimecodeReading reading;
};

inline std::vector<BlockReading> ReadAll(timecode::TimecodeDecoder& decoder,
                                         const GeneratedSignal& signal, std::size_t block = 256) {
    std::vector<BlockReading> out;
    for (std::size_t at = 0; at < signal.count(); at += block) {
        const std::size_t frames = std::min(block, signal.count() - at);
        out.push_back({at + frames, decoder.process(signal.frames.data() + 2 * at, frames)});
    }
    return out;
}

// The reading follows the truth at its frame: locked, speed within `speedTolerance`
// (relative), and, when `positionSeconds` > 0, a position within that many seconds.
inline bool Follows(const BlockReading& r, const GeneratedSignal& s, double speedTolerance,
                    double positionSeconds) {
    const std::size_t i = r.end - 1;
    if (!r.reading.locked || !s.onRecord[i]) return false;
    const double truth = s.speed[i];
    if (std::fabs(r.reading.pitch - truth) > speedTolerance * std::fabs(truth)) return false;
    if (positionSeconds > 0.0) {
        if (!r.reading.positionSeconds) return false;
        if (std::fabs(*r.reading.positionSeconds - s.position[i]) > positionSeconds) return false;
    }
    return true;
}

// Seconds from frame `from` until the readings follow the truth for good (up to frame
// `until`), or a negative number when they never settle.
inline double SettleSeconds(const std::vector<BlockReading>& readings, const GeneratedSignal& s,
                            double rate, std::size_t from, std::size_t until, double speedTolerance,
                            double positionSeconds) {
    std::size_t settled = 0;
    bool any = false;
    for (const BlockReading& r : readings) {
        if (r.end <= from || r.end > until) continue;
        if (Follows(r, s, speedTolerance, positionSeconds)) {
            if (!any) settled = r.end;
            any = true;
        } else {
            any = false;
        }
    }
    if (!any) return -1.0;
    return static_cast<double>(settled - from) / rate;
}

}  // namespace timecode_kit
