/*
 * Sends the free clock functions to the installed clock, or to a steady_clock one counting
 * nanoseconds when none is installed. VirtualClock keeps its own nanosecond time and turns it into
 * counter ticks at its set frequency. It moves only through advanceNs, which tells a listener the
 * new time.
 */
#include "platform/sys/Clock.h"

#include <chrono>

namespace sys {

namespace {

class SteadyClock : public Clock {
  public:
    std::int64_t frequency() override { return 1'000'000'000; }
    std::int64_t counter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::uint32_t tickCountMs() override {
        // Truncating to 32 bits gives the wrap at 2^32 the interface promises.
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
};

SteadyClock gSteady;
Clock* gInstalled = nullptr;

}  // namespace

std::int64_t VirtualClock::counter() {
    if (frequency_ <= 0) return 0;
    // ns × frequency / 1e9 without overflow for any realistic run.
    const __int128 ticks = static_cast<__int128>(nowNs_) * frequency_ / 1'000'000'000;
    return static_cast<std::int64_t>(ticks);
}

std::uint32_t VirtualClock::tickCountMs() {
    // The time is read before the read cost is added, so each read returns the time before its own
    // cost.
    const auto ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(nowNs_ / 1'000'000));
    if (tickReadCostNs_ > 0) advanceNs(tickReadCostNs_);
    return ms;
}

void VirtualClock::advanceNs(std::int64_t ns) {
    // A zero or negative step does nothing and calls no listener.
    if (ns <= 0) return;
    nowNs_ += ns;
    // inListener_ keeps an advance made from inside the listener from calling it again.
    if (listener_ && !inListener_) {
        inListener_ = true;
        listener_(nowNs_);
        inListener_ = false;
    }
}

Clock* SetClock(Clock* clock) {
    Clock* previous = gInstalled;
    gInstalled = clock;
    return previous;
}

Clock& CurrentClock() {
    return gInstalled != nullptr ? *gInstalled : gSteady;
}

std::int64_t PerformanceFrequency() {
    return CurrentClock().frequency();
}
std::int64_t PerformanceCounter() {
    return CurrentClock().counter();
}
std::uint32_t TickCountMs() {
    return CurrentClock().tickCountMs();
}

}  // namespace sys
