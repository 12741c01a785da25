/*
 * Each block an output plays goes through steering, then the mixer, then the set's recorder, in
 * that order.
 */
#include "platform/sound/Output.h"

#include "platform/sound/Mixer.h"
#include "platform/sound/SetRecorder.h"
#include "platform/sound/Steering.h"

namespace sound {

void PlayBlock(Mixer& mixer, std::int16_t* out, std::size_t frames) {
    if (SteerSource* hand = ChosenSteering()) {
        double factor = -1.0;
        // The mixer's steering changes only when the source reports a factor, before this block
        // renders.
        if (hand->steer(frames, mixer.rate(), &factor)) mixer.steer(factor);
    }
    mixer.render(out, frames);
    RecordPlayed(out, frames);
}

}  // namespace sound
