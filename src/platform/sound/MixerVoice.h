#pragma once
// One voice of the mixer: a sound buffer's ring as floats, with the frames the interpolation
// kernel reads across the ring's ends repeated on both sides, the play cursor and its speed,
// and the guard zone that keeps what the kernel still reads behind the cursor apart from what
// the stream writes there. Only the mixer includes this; every member is used under its lock.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sound/Interpolator.h"
#include "platform/sound/Mixer.h"

namespace sound {

namespace mixing {

constexpr int Reach = Interpolator::Reach;
constexpr double PhaseUnit = 4294967296.0;  // the fixed-point read position: 32 fraction bits
// One input frame per output frame: the samples themselves pass through, untouched.
constexpr std::uint64_t UnitStep = std::uint64_t{1} << 32;
// A fade-out reads at most this many frames: its kernel's reach on both sides and one ramp
// at the fastest speed (100000 Hz into 44100 Hz is 2.27 frames per frame).
constexpr std::uint32_t TailFrames = 2 * Reach + DeclickFrames * 3;
// Rings from this size on keep what the kernel reads behind the cursor apart from what the
// stream writes there (smaller ones are test signals that the cursor laps within a ramp).
constexpr std::uint32_t GuardedFrames = TailFrames + 2 * Reach;

}  // namespace mixing

struct Mixer::Voice {
    static constexpr int Reach = mixing::Reach;
    static constexpr std::uint64_t UnitStep = mixing::UnitStep;

    std::uint32_t channels = 1;
    std::uint32_t frames = 1;
    // The ring as floats, with Reach frames on each side that repeat it periodically, so the
    // kernel reads across the ring's ends without wrapping. Inside the guard zone (below) it
    // holds what the kernel reads, not what was last written.
    std::vector<float> samples;
    bool playing = false;
    bool looping = true;
    std::uint32_t pos = 0;   // play cursor, frames
    std::uint32_t frac = 0;  // position past the cursor, 1/2^32 frame
    std::uint64_t step = 0;  // frames per output frame, 32 fraction bits
    std::uint64_t target = 0;
    std::uint32_t hz = 0;     // the frequency asked for last
    std::uint32_t ownHz = 0;  // the frequency it was made with: steering's 1.0
    std::uint32_t glideLeft = 0;
    // Frames left to bring frac to a whole frame once the step is exactly one again.
    std::uint32_t alignLeft = 0;
    // Share of the direct path in the output, in 1/DeclickFrames: DeclickFrames at exactly one
    // frame per frame on a whole frame, 0 wherever the kernel resamples, a ramp between.
    std::uint32_t direct = 0;
    float gainL = 1.0f, gainR = 1.0f;
    float targetL = 1.0f, targetR = 1.0f;
    std::uint32_t panLeft = 0;
    std::uint32_t envLeft = 0;  // fade-in frames still to go
    float hush = 1.0f;          // 0 while a steered voice stands still, ramps between
    std::uint64_t consumed = 0;

    // The guard zone: the Reach frames behind the cursor where it was laid (ring frames
    // zoneEnd - Reach .. zoneEnd - 1). The kernel's trailing taps still read them, so what the
    // stream writes there waits in `held` until the cursor is a whole reach past zoneEnd.
    bool guarded = false;  // rings of GuardedFrames frames and more
    bool zoned = false;
    std::uint32_t zoneEnd = 0;
    std::uint64_t zoneConsumed = 0;  // `consumed` when the zone was laid or moved
    std::vector<float> held;         // Reach frames, from zoneEnd - Reach on

    float envelope() const {
        return static_cast<float>(DeclickFrames - envLeft) / static_cast<float>(DeclickFrames);
    }
    float* frame(std::int64_t ringFrame) {
        return samples.data() + static_cast<std::size_t>(Reach + ringFrame) * channels;
    }
    std::uint32_t wrap(std::int64_t ringFrame) const {
        const std::int64_t n = frames;
        return static_cast<std::uint32_t>((ringFrame % n + n) % n);
    }
    // Whether the output at this frame is the input frame itself (or on its way to it).
    bool wantsDirect() const { return step == UnitStep && target == UnitStep && frac == 0; }
    void refreshGuards() {
        const std::int64_t n = frames;
        for (std::int64_t i = 0; i < Reach; ++i) {
            const std::int64_t before = ((i - Reach) % n + n) % n;
            const std::int64_t after = i % n;
            std::copy_n(frame(before), channels, frame(i - Reach));
            std::copy_n(frame(after), channels, frame(n + i));
        }
    }
    // Lays the zone behind the cursor; `silent` makes the kernel read silence there (behind a
    // jump nothing has been played) while the ring's content waits in `held`.
    void layZone(bool silent) {
        zoned = true;
        zoneEnd = pos;
        zoneConsumed = consumed;
        const std::int64_t first = static_cast<std::int64_t>(pos) - Reach;
        for (int k = 0; k < Reach; ++k) {
            float* f = frame(wrap(first + k));
            std::copy_n(f, channels, &held[static_cast<std::size_t>(k) * channels]);
            if (silent) std::fill_n(f, channels, 0.0f);
        }
        if (silent) refreshGuards();
    }
    // The frames the zone held back go into the ring: the kernel no longer reads them.
    void releaseZone() {
        if (!zoned) return;
        zoned = false;
        const std::int64_t first = static_cast<std::int64_t>(zoneEnd) - Reach;
        for (int k = 0; k < Reach; ++k)
            std::copy_n(&held[static_cast<std::size_t>(k) * channels], channels,
                        frame(wrap(first + k)));
        refreshGuards();
    }
    // Moves the zone along with the cursor (it has played `moved` < Reach frames since the
    // zone was laid): the frames it leaves go into the ring, the frames it takes in are kept.
    void followCursor() {
        if (!zoned) {
            layZone(false);
            return;
        }
        const std::uint64_t moved = consumed - zoneConsumed;
        if (moved == 0) return;
        if (moved >= static_cast<std::uint64_t>(Reach)) {
            releaseZone();
            layZone(false);
            return;
        }
        const int k = static_cast<int>(moved);
        const std::int64_t first = static_cast<std::int64_t>(zoneEnd) - Reach;
        for (int j = 0; j < k; ++j)
            std::copy_n(&held[static_cast<std::size_t>(j) * channels], channels,
                        frame(wrap(first + j)));
        std::copy(held.begin() + static_cast<std::ptrdiff_t>(k) * channels, held.end(),
                  held.begin());
        for (int j = 0; j < k; ++j)
            std::copy_n(frame(wrap(static_cast<std::int64_t>(zoneEnd) + j)), channels,
                        &held[static_cast<std::size_t>(Reach - k + j) * channels]);
        zoneEnd = pos;
        zoneConsumed = consumed;
    }
    // Moves the cursor on by `count` frames played (never past the ring's end): round the
    // ring, or to the end of a one-shot buffer, which stops it with the cursor back at its
    // start (returns false); the guard zone goes into the ring once the kernel no longer
    // reads it.
    bool advance(std::uint32_t count) {
        consumed += count;
        pos += count;
        if (pos >= frames) {
            if (!looping) {
                playing = false;
                pos = 0;
                frac = 0;
                jumped();
                return false;
            }
            pos %= frames;
        }
        if (zoned && consumed - zoneConsumed >= static_cast<std::uint64_t>(Reach)) releaseZone();
        return true;
    }
    // The cursor went somewhere else: nothing lies behind it yet.
    void jumped() {
        if (!guarded) return;
        releaseZone();
        layZone(true);
    }
};

}  // namespace sound
