// The SDL2 output: the real one (PipeWire, PulseAudio, ALSA, JACK; SDL's dummy and disk
// drivers too). SDL's audio thread calls back for each device buffer (256 frames, 5.8 ms,
// unless --buffer chose another size), at real-time priority where the system grants it.
#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sound/OutputChoice.h"
#include "platform/sound/RecordingFile.h"
#include "platform/sound/SetRecorder.h"
#include "platform/sys/DebugOutput.h"

namespace sound {

namespace {

// SDL's audio subsystem, held for as long as the object lives.
class SdlAudio {
  public:
    SdlAudio() {
        SDL_SetMainReady();
        // The program's own handlers close it on SIGINT and SIGTERM; SDL's would turn them
        // into an event nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL's audio thread asks for real-time scheduling (FIFO), itself or through rtkit
        // over D-Bus where the desktop grants it that way, rather than a nicer nice value.
        SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
        SDL_SetHint(SDL_HINT_THREAD_PRIORITY_POLICY, "fifo");
        ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~SdlAudio() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    bool ok() const { return ok_; }
    const char* driver() const {
        const char* name = SDL_GetCurrentAudioDriver();
        return name != nullptr ? name : "";
    }

  private:
    bool ok_ = false;
};

// Whether the audio thread got real-time scheduling: Unknown until its first call.
enum class Priority { Unknown, RealTime, Refused };

// SDL's audio thread, once: real-time already (SDL asked for it), else asks itself.
Priority TakeRealTime() {
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 &&
        (policy == SCHED_FIFO || policy == SCHED_RR))
        return Priority::RealTime;
    param.sched_priority = std::max(sched_get_priority_min(SCHED_FIFO), 10);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0 ? Priority::RealTime
                                                                          : Priority::Refused;
}

class SdlOutput : public Output {
  public:
    SdlOutput(std::unique_ptr<SdlAudio> audio, std::shared_ptr<Mixer> mixer)
        : audio_(std::move(audio)), mixer_(std::move(mixer)) {}

    ~SdlOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins SDL's audio thread
    }

    bool open(const char* name) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(DeviceRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(DeviceChannels);
        want.samples = static_cast<Uint16>(ChosenBufferFrames());
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(name, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool lost() const override {
        if (!priorityTold_ && priority_.load(std::memory_order_acquire) == Priority::Refused) {
            priorityTold_ = true;
            sys::OutputProblemText(
                "sound: the audio thread could not get real-time priority; it may drop out "
                "when the machine is busy\n");
        }
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

  private:
    // SDL's audio thread.
    static void callback(void* self, Uint8* stream, int len) {
        auto* output = static_cast<SdlOutput*>(self);
        if (output->priority_.load(std::memory_order_relaxed) == Priority::Unknown)
            output->priority_.store(TakeRealTime(), std::memory_order_release);
        const std::size_t frames = static_cast<std::size_t>(len) / (2 * DeviceChannels);
        auto* samples = reinterpret_cast<std::int16_t*>(stream);
        PlayBlock(*output->mixer_, samples, frames);
    }

    std::unique_ptr<SdlAudio> audio_;
    std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    std::atomic<Priority> priority_{Priority::Unknown};
    mutable bool priorityTold_ = false;  // UI thread
};

Result ListSdl(EnumerateCallback callback, void* context) {
    SdlAudio audio;
    if (!audio.ok()) {
        sys::OutputProblemText("sound: SDL cannot list the output devices: ");
        sys::OutputProblemText(SDL_GetError());
        sys::OutputProblemText("\n");
        return DSERR_NODRIVER;
    }
    if (!callback(nullptr, DefaultDeviceDescription, "", context)) return DS_OK;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name == nullptr) continue;
        const std::string copy = name;  // SDL may reuse its storage
        const Guid id = DeviceIdFromName(copy.c_str());
        if (!callback(&id, copy.c_str(), audio.driver(), context)) break;
    }
    return DS_OK;
}

Result OpenSdl(const Guid* guid, std::shared_ptr<Mixer> mixer, std::unique_ptr<Output>* out) {
    auto audio = std::make_unique<SdlAudio>();
    if (!audio->ok()) {
        sys::OutputProblemText("sound: SDL has no audio driver: ");
        sys::OutputProblemText(SDL_GetError());
        sys::OutputProblemText("\n");
        return DSERR_NODRIVER;
    }
    std::string name;
    if (guid != nullptr) {
        bool found = false;
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count && !found; ++i) {
            const char* n = SDL_GetAudioDeviceName(i, 0);
            if (n != nullptr && DeviceIdFromName(n) == *guid) {
                name = n;
                found = true;
            }
        }
        if (!found) {
            sys::OutputProblemText("sound: the chosen output device is no longer there\n");
            return DSERR_NODRIVER;
        }
    }
    mixer->setRate(DeviceRate);
    SetRecordingRate(DeviceRate);
    auto output = std::make_unique<SdlOutput>(std::move(audio), std::move(mixer));
    if (!output->open(guid != nullptr ? name.c_str() : nullptr)) {
        sys::OutputProblemText("sound: SDL cannot open the device: ");
        sys::OutputProblemText(SDL_GetError());
        sys::OutputProblemText("\n");
        return DSERR_NODRIVER;
    }
    *out = std::move(output);
    return DS_OK;
}

}  // namespace

const OutputDriver SdlOutputDriver = {"sdl", ListSdl, OpenSdl};

}  // namespace sound
