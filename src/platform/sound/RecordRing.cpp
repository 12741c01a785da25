/*
 * A single-producer, single-consumer ring of stereo 16-bit frames whose power-of-two size lets the
 * free-running head and tail counters find their slots by masking.
 */
#include "platform/sound/RecordRing.h"

#include <algorithm>
#include <cstring>

namespace sound {

namespace {

constexpr std::size_t Channels = 2;

std::size_t PowerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

// The samples are zeroed here so that their pages are touched on this thread, not faulted in
// by the audio thread during the first lap.
RecordRing::RecordRing(std::size_t frames)
    : samples_(new std::int16_t[PowerOfTwoAtLeast(std::max<std::size_t>(frames, 1)) * Channels]()),
      mask_(PowerOfTwoAtLeast(std::max<std::size_t>(frames, 1)) - 1) {}

std::size_t RecordRing::push(const std::int16_t* samples, std::size_t frames) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    // head - tail is the fill level even after the counters wrap, since unsigned subtraction is
    // modular; frames beyond the free room are dropped, never overwritten.
    const std::size_t n = std::min(frames, capacity() - (head - tail));
    const std::size_t at = head & mask_;
    // The copy splits at the buffer's end: with capacity 8, at 6 and n 5, 2 frames go to slots 6-7
    // and 3 to slots 0-2.
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(&samples_[at * Channels], samples, first * Channels * sizeof(std::int16_t));
    std::memcpy(&samples_[0], samples + first * Channels,
                (n - first) * Channels * sizeof(std::int16_t));
    // The release store makes the copied samples visible before the new count, pairing with pop's
    // acquire load.
    head_.store(head + n, std::memory_order_release);
    return n;
}

std::size_t RecordRing::pop(std::int16_t* samples, std::size_t maxFrames) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t n = std::min(maxFrames, head - tail);
    const std::size_t at = tail & mask_;
    const std::size_t first = std::min(n, capacity() - at);
    std::memcpy(samples, &samples_[at * Channels], first * Channels * sizeof(std::int16_t));
    std::memcpy(samples + first * Channels, &samples_[0],
                (n - first) * Channels * sizeof(std::int16_t));
    tail_.store(tail + n, std::memory_order_release);
    return n;
}

void RecordRing::discard() {
    // The tail jumps to the head the producer last published; frames pushed after that load wait
    // for the next pop.
    tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace sound
