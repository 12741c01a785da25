/*
 * Keeps the chosen steering source in one atomic pointer, stored with release and loaded with
 * acquire, so that any thread can choose it and an audio thread can read it.
 */
#include "platform/sound/Steering.h"

#include <atomic>

namespace sound {

namespace {

std::atomic<SteerSource*> gSource{nullptr};

}  // namespace

void ChooseSteering(SteerSource* source) {
    gSource.store(source, std::memory_order_release);
}

SteerSource* ChosenSteering() {
    return gSource.load(std::memory_order_acquire);
}

}  // namespace sound
