#pragma once
// The platform clock: a high-resolution counter with its frequency, and a millisecond tick
// count. The real clock is steady_clock; the simulation installs a virtual one that only moves
// when told to. UI thread only.
#include <cstdint>
#include <functional>

namespace sys {

class Clock {
  public:
    virtual ~Clock() = default;
    // Counter ticks per second; 0 when there is no high-resolution counter.
    virtual std::int64_t frequency() = 0;
    // The counter: ticks since an arbitrary origin, never going backwards.
    virtual std::int64_t counter() = 0;
    // Milliseconds since an arbitrary origin, wrapping at 2^32.
    virtual std::uint32_t tickCountMs() = 0;
};

// A clock that stands still until advanced. Time is kept in nanoseconds.
class VirtualClock : public Clock {
  public:
    explicit VirtualClock(std::int64_t frequency = 10'000'000) : frequency_(frequency) {}

    std::int64_t frequency() override { return frequency_; }
    std::int64_t counter() override;
    std::uint32_t tickCountMs() override;

    void setFrequency(std::int64_t frequency) { frequency_ = frequency; }
    std::int64_t nowNs() const { return nowNs_; }
    double nowMs() const { return static_cast<double>(nowNs_) / 1e6; }
    void advanceNs(std::int64_t ns);
    void advanceMs(double ms) { advanceNs(static_cast<std::int64_t>(ms * 1e6)); }
    // Every read of the tick count lets this much time pass, as the work between two reads
    // would on a real machine (so that a loop waiting on the tick count ends).
    void setTickReadCostNs(std::int64_t ns) { tickReadCostNs_ = ns; }
    // Called after every advance with the new time (ns); may not advance the clock itself.
    void setAdvanceListener(std::function<void(std::int64_t)> listener) {
        listener_ = std::move(listener);
    }

  private:
    std::int64_t frequency_;
    std::int64_t nowNs_ = 0;
    std::int64_t tickReadCostNs_ = 0;
    std::function<void(std::int64_t)> listener_;
    bool inListener_ = false;
};

// Installs a clock in place of the real one (nullptr restores the real one); returns the
// previous installed clock (nullptr for the real one). The caller keeps ownership.
Clock* SetClock(Clock* clock);

// The installed clock (the real one when none is installed).
Clock& CurrentClock();

std::int64_t PerformanceFrequency();
std::int64_t PerformanceCounter();
std::uint32_t TickCountMs();

}  // namespace sys
