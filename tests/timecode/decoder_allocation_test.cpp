// The decoder runs in the audio thread: once built, reading never allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "timecode/TimecodeDecoder.h"
#include "kit/TimecodeSignal.h"

namespace {
// This flag gates counting, so allocations made by signal generation and decoder construction are
// not counted.
std::atomic<bool> counting{false};
// This holds the number of operator new calls made while counting is on; it is reset for each
// format.
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free, which GCC cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// This replaces the global operator new for the whole test binary. A size of 0 becomes 1 because
// malloc(0) may return null, which would be mistaken for failure. On real failure it throws
// std::bad_alloc, as operator new must.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Both the plain and sized deletes free with std::free, so every delete matches the malloc above.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace timecode_kit;

TEST(TimecodeDecoder, ReadingAllocatesNothing) {
    for (const timecode::TimecodeFormat& f : timecode::TimecodeFormats()) {
        SignalPlan plan;
        plan.format = &f;
        plan.seconds = 1.0;
        plan.speed = 1.0;
        plan.changes = {{0.3, -1.0}, {0.5, 1.08}};
        plan.drops = {{0.7, 200.0, 0.1}};
        plan.snrDb = 30.0;
        const GeneratedSignal s = Generate(plan);
        std::vector<std::int16_t> pcm(s.frames.size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            pcm[i] = static_cast<std::int16_t>(s.frames[i] * 32767.0f);
        }
        // The decoder is built before counting starts, so only reading is measured.
        timecode::TimecodeDecoder decoder(f, plan.sampleRate);
        int locked = 0;
        allocations = 0;
        counting = true;
        // Each 256-frame step feeds its first 128 frames as float and the next 128 as 16-bit. Both
        // sample types are therefore read, from one continuous signal.
        for (std::size_t at = 0; at + 256 <= s.count(); at += 256) {
            locked += decoder.process(s.frames.data() + 2 * at, 128).locked;
            locked += decoder.process(pcm.data() + 2 * at + 256, 128).locked;
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << f.name;
        // A locked reading shows that the decoder really decoded, so zero allocations does not
        // come from an idle decoder.
        EXPECT_GT(locked, 0) << f.name;
    }
}

}  // namespace
