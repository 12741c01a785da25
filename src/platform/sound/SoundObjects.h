#pragma once
// What the device and sound buffer handles refer to. Internal to the sound system; UI thread.
#include <memory>
#include <vector>

#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sound/Sound.h"

namespace sound {

struct Device::Core {
    std::shared_ptr<Mixer> mixer;
    std::unique_ptr<Output> output;
    std::unique_ptr<Output> capture;  // the timecode's SDL capture, if any
    std::uint32_t refs = 1;
    bool released = false;
    std::uint32_t level = 0;  // cooperative level; 0 until set
    bool lostReported = false;

    // Swaps a lost output for the null one (once), with a line on the debug output.
    void poll();
};

struct SoundBuffer::Core {
    std::weak_ptr<Device::Core> device;
    std::shared_ptr<Mixer> mixer;
    Mixer::Voice* voice = nullptr;  // none for the primary buffer
    bool primary = false;
    std::uint32_t flags = 0;
    WaveFormat format;
    std::uint32_t bytes = 0;
    // The ring's bytes as the UI thread writes them: Lock hands out pointers into this copy and
    // Unlock passes the written range on to the mixer, so the mixer never reads memory that is
    // being written.
    std::vector<std::int16_t> image;
    std::uint32_t refs = 1;
    bool released = false;
    std::uint32_t frequency = 0;
    std::int32_t pan = 0;

    ~Core();
    void free();
};

}  // namespace sound
