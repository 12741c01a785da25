#include "platform/sound/Output.h"

#include "platform/sound/Mixer.h"
#include "platform/sound/SetRecorder.h"

namespace sound {

void PlayBlock(Mixer& mixer, std::int16_t* out, std::size_t frames) {
    mixer.render(out, frames);
    RecordPlayed(out, frames);
}

}  // namespace sound
