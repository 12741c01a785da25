#pragma once
// The ring between the audio thread and the recording's writer: one producer (whichever thread
// plays the device) and one consumer (the writer thread), lock-free. Pushing never blocks and
// never allocates: what does not fit is left for the caller to count.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace sound {

class RecordRing {
  public:
    // Room for `frames` stereo 16-bit frames, rounded up to a power of two. UI thread.
    explicit RecordRing(std::size_t frames);

    std::size_t capacity() const { return mask_ + 1; }

    // Producer: copies up to `frames` frames of interleaved samples in; returns how many fit.
    std::size_t push(const std::int16_t* samples, std::size_t frames);
    // Consumer: copies up to `maxFrames` frames out, oldest first; returns how many.
    std::size_t pop(std::int16_t* samples, std::size_t maxFrames);
    // Consumer: forgets whatever is waiting (a new recording starts from now).
    void discard();

  private:
    std::unique_ptr<std::int16_t[]> samples_;
    std::size_t mask_ = 0;
    // Frames pushed and popped since the ring was made; only their owner writes them.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace sound
