/*
 * The capture thread decodes each block and publishes the reading under a sequence lock. On the UI
 * thread, latest copies the reading until it sees the same even sequence before and after the
 * copy. prepare publishes a decoder for a new rate with a release store and keeps older decoders
 * in built_, and the relaxed flags set by follow choose the factor that captured returns.
 */
#include "audio/TimecodeFeed.h"

#include <cmath>

TimecodeFeed::TimecodeFeed(const timecode::TimecodeFormat& format) : format_(format) {}

TimecodeFeed::~TimecodeFeed() = default;

void TimecodeFeed::prepare(std::uint32_t rate) {
    timecode::TimecodeDecoder* current = decoder_.load(std::memory_order_acquire);
    // A decoder already built for this rate is reused.
    if (current != nullptr && current->sampleRate() == static_cast<double>(rate)) return;
    built_.push_back(std::make_unique<timecode::TimecodeDecoder>(format_, rate));
    decoder_.store(built_.back().get(), std::memory_order_release);
}

double TimecodeFeed::captured(const float* samples, std::size_t frames) {
    timecode::TimecodeDecoder* decoder = decoder_.load(std::memory_order_acquire);
    // Nothing is decoded or published: the factor is silence while the record steers and internal
    // mode otherwise.
    if (decoder == nullptr || frames == 0)
        return steering_.load(std::memory_order_relaxed) ? 0.0 : -1.0;
    const timecode::TimecodeReading& r = decoder->process(samples, frames);

    // The sequence is odd while writing. The release fence keeps the field stores from being seen
    // before the odd value, and the final release store publishes them.
    const std::uint32_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    locked_.store(r.locked, std::memory_order_relaxed);
    pitch_.store(r.pitch, std::memory_order_relaxed);
    direction_.store(r.direction, std::memory_order_relaxed);
    quality_.store(r.quality, std::memory_order_relaxed);
    hasPlace_.store(r.positionSeconds.has_value(), std::memory_order_relaxed);
    place_.store(r.positionSeconds.value_or(0.0), std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);

    if (!steering_.load(std::memory_order_relaxed)) return -1.0;
    if (!r.locked || r.direction != liveDirection_.load(std::memory_order_relaxed)) return 0.0;
    return std::fabs(r.pitch);
}

TimecodeFeed::Reading TimecodeFeed::latest() const {
    Reading out;
    for (;;) {
        const std::uint32_t before = sequence_.load(std::memory_order_acquire);
        if ((before & 1u) == 0) {
            out.locked = locked_.load(std::memory_order_relaxed);
            out.pitch = pitch_.load(std::memory_order_relaxed);
            out.direction = direction_.load(std::memory_order_relaxed);
            out.quality = quality_.load(std::memory_order_relaxed);
            out.hasPlace = hasPlace_.load(std::memory_order_relaxed);
            out.placeSeconds = place_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            // A changed sequence means a write overlapped the copy, so the reading is copied
            // again.
            if (sequence_.load(std::memory_order_relaxed) == before) return out;
        }
    }
}

void TimecodeFeed::follow(bool steering, int liveDirection) {
    liveDirection_.store(liveDirection, std::memory_order_relaxed);
    steering_.store(steering, std::memory_order_relaxed);
}
