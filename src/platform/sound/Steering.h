#pragma once
// A hand that rules the speed between the UI thread's ticks (a DJ controller's jog wheel): an
// output asks it before each block it plays, on its audio thread, and applies what it says to
// the mixer (Mixer::steer) before rendering that block. Chosen on the UI thread; may be chosen
// or cleared at any time, and must outlive every output that may still ask it. `steer`
// allocates nothing, takes no lock and does no I/O.
#include <cstddef>
#include <cstdint>

namespace sound {

class SteerSource {
  public:
    virtual ~SteerSource() = default;
    // The output's audio thread, before a block of `frames` frames at `rate` Hz: true with the
    // factor to steer the mixer by (negative: steering ends), false to leave it as it is.
    virtual bool steer(std::size_t frames, std::uint32_t rate, double* factor) = 0;
};

// The source every output asks (null: none). Any thread.
void ChooseSteering(SteerSource* source);
SteerSource* ChosenSteering();

}  // namespace sound
