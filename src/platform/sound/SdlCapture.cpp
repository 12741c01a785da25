// The timecode's SDL capture: a stereo source (PipeWire, PulseAudio, ALSA; SDL's disk driver
// reads a file) opened by name beside the output, float samples at 44100 Hz (or the rate SDL
// gives), 256 frames a callback. Its own audio thread hands each block to the sink and steers
// the mixer with the answer; the output's thread renders when its own turn comes.
#include <SDL.h>

#include <string>

#include "platform/sound/Capture.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Output.h"
#include "platform/sys/DebugOutput.h"

namespace sound {

namespace {

constexpr Uint16 CaptureFrames = 256;

class SdlCapture : public Output {
  public:
    SdlCapture(CaptureSink* sink, std::shared_ptr<Mixer> mixer)
        : sink_(sink), mixer_(std::move(mixer)) {}

    ~SdlCapture() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins the capture's thread
        if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(const std::string& name) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!audioUp_) return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(DeviceRate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = CaptureFrames;
        want.callback = &SdlCapture::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The rate may be the source's own; format and channels are ours.
        device_ = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) return false;
        sink_->prepare(static_cast<std::uint32_t>(have.freq));
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

  private:
    // SDL's capture thread.
    static void callback(void* self, Uint8* stream, int len) {
        auto* capture = static_cast<SdlCapture*>(self);
        const std::size_t frames = static_cast<std::size_t>(len) / (2 * sizeof(float));
        capture->mixer_->steer(
            capture->sink_->captured(reinterpret_cast<const float*>(stream), frames));
    }

    CaptureSink* sink_;
    std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool audioUp_ = false;
};

}  // namespace

Result OpenSdlCapture(const std::string& name, CaptureSink* sink, std::shared_ptr<Mixer> mixer,
                      std::unique_ptr<Output>* out) {
    auto capture = std::make_unique<SdlCapture>(sink, std::move(mixer));
    if (!capture->open(name)) {
        const std::string line = "sound: SDL cannot open the timecode source" +
                                 (name.empty() ? std::string() : " '" + name + "'") + ": " +
                                 SDL_GetError() + "\n";
        sys::OutputProblemText(line.c_str());
        const std::string names = SdlCaptureNames();
        if (!names.empty()) {
            sys::OutputProblemText("sound: the capture sources here are:\n");
            sys::OutputProblemText(names.c_str());
        }
        return DSERR_NODRIVER;
    }
    *out = std::move(capture);
    return DS_OK;
}

std::string SdlCaptureNames() {
    std::string names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* n = SDL_GetAudioDeviceName(i, 1);
        if (n != nullptr) names += std::string("  ") + n + "\n";
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

}  // namespace sound
