/*
 * Routes sound-device listing and opening among the output drivers, and gives each device a shared
 * core that holds a mixer, its output and an optional SDL timecode capture. A listing records
 * which driver named each id, so CreateDevice later opens that id on the same driver. An override
 * set by OverrideNextOutput takes precedence for one CreateDevice only. Buffers are checked
 * against their description and, unless primary, get a sample image and a voice in the device's
 * mixer. Release stops the capture and the output at the last reference, and poll swaps a lost
 * output for the null one.
 */
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/sound/Capture.h"
#include "platform/sound/ManualOutput.h"
#include "platform/sound/SoundObjects.h"
#include "platform/sys/DebugOutput.h"

namespace sound {

// DriverFor and EnumerateDevices index this array directly, with 0 as the SDL fallback and 2 as
// the manual driver, so its order must stay.
const OutputDriver* const OutputDrivers[4] = {&SdlOutputDriver, &JackOutputDriver,
                                              &ManualOutputDriver, &NullOutputDriver};

namespace {

const OutputDriver* gOverride = nullptr;

// The system's drivers, listed one after the other: SDL's devices, then JACK's.
const OutputDriver* const SystemDrivers[] = {OutputDrivers[0], OutputDrivers[1]};

// Which driver listed which device id, from the last listing (UI thread).
struct ListedDevice {
    Guid id;
    const OutputDriver* driver;
};
std::vector<ListedDevice> gListed;

struct ListingContext {
    const OutputDriver* driver;
    EnumerateCallback callback;
    void* context;
    bool stopped;
};

// Forwards each entry to the caller's callback and records the driver for real ids. A null guid is
// passed on but not recorded. A false answer sets stopped so that EnumerateDevices skips the
// drivers after this one.
bool NoteListed(const Guid* guid, const char* description, const char* module, void* context) {
    auto* c = static_cast<ListingContext*>(context);
    if (guid != nullptr) gListed.push_back({*guid, c->driver});
    c->stopped = !c->callback(guid, description, module, c->context);
    return !c->stopped;
}

// The driver that a device opens on: the manual one while it is selected, else the one that
// listed the id (SDL for the default and for ids never listed).
const OutputDriver* DriverFor(const Guid* guid) {
    // A selected manual output wins over any listing.
    if (ManualOutputSelected()) return OutputDrivers[2];
    if (guid != nullptr) {
        for (const ListedDevice& d : gListed)
            if (d.id == *guid) return d.driver;
    }
    return OutputDrivers[0];
}

std::uint64_t Fnv1a(const char* text, std::uint64_t hash) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        hash ^= *p;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

Guid DeviceIdFromName(const char* name) {
    // Two 64-bit FNV-1a hashes of the name from different starting values.
    const std::uint64_t a = Fnv1a(name, 0xCBF29CE484222325ull);
    // The same name always gives the same id. Hash a fills bytes 0 to 7 and hash b fills bytes 8
    // to 15, each least significant byte first.
    const std::uint64_t b = Fnv1a(name, 0x6C62272E07BB0142ull);
    Guid id{};
    for (int i = 0; i < 8; ++i) {
        id[i] = static_cast<std::uint8_t>(a >> (8 * i));
        id[8 + i] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    return id;
}

void OverrideNextOutput(const OutputDriver* driver) {
    gOverride = driver;
}

void Device::Core::poll() {
    // Runs at most once per device, and only after the output reports itself lost. The null output
    // then takes over the same mixer, so buffers keep playing silently.
    if (released || lostReported || !output || !output->lost()) return;
    lostReported = true;
    sys::OutputProblemText("sound: the output device is gone; playing on in silence\n");
    output.reset();
    NullOutputDriver.open(nullptr, mixer, &output);
}

Result EnumerateDevices(EnumerateCallback callback, void* context) {
    if (callback == nullptr) return DSERR_INVALIDPARAM;
    // The manual driver lists alone and gListed is left as it was.
    if (ManualOutputSelected()) return OutputDrivers[2]->list(callback, context);
    gListed.clear();
    Result first = DS_OK;
    for (std::size_t i = 0; i < std::size(SystemDrivers); ++i) {
        ListingContext c{SystemDrivers[i], callback, context, false};
        const Result r = SystemDrivers[i]->list(&NoteListed, &c);
        // Only SDL's result is returned; a failing JACK listing changes nothing the caller sees.
        if (i == 0) first = r;
        if (c.stopped) break;
    }
    return first;
}

Result CreateDevice(const Guid* guid, Device* out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    const OutputDriver* driver = gOverride != nullptr ? gOverride : DriverFor(guid);
    // Cleared before the open, so a failed open does not carry the override to the next device.
    gOverride = nullptr;
    auto core = std::make_shared<Device::Core>();
    core->mixer = std::make_shared<Mixer>();
    const Result r = driver->open(guid, core->mixer, &core->output);
    // On failure *out is untouched and the new core and mixer are dropped.
    if (Failed(r)) return r;
    // The timecode's SDL capture; JACK's ports are the JACK output's own. A source that will
    // not open leaves the deck without a signal (it stays silent), not without sound.
    CaptureSink* sink = ChosenCaptureSink();
    const CaptureSource source = ChosenCaptureSource();
    const bool jack = driver == &JackOutputDriver;
    const bool real = driver == &SdlOutputDriver || jack;  // tests' outputs capture nothing
    // SDL capture opens for an Sdl source, or for Auto on a non-JACK output. On JACK, Auto and
    // Jack are served by the JACK output's own input ports. Jack on SDL only gets the message
    // below.
    if (real && sink != nullptr &&
        (source.kind == CaptureSource::Kind::Sdl ||
         (source.kind == CaptureSource::Kind::Auto && !jack))) {
        OpenSdlCapture(source.name, sink, core->mixer, &core->capture);
    } else if (real && sink != nullptr && source.kind == CaptureSource::Kind::Jack && !jack) {
        sys::OutputProblemText("sound: the timecode's JACK input needs the JACK output\n");
    }
    out->core_ = std::move(core);
    return DS_OK;
}

Result Device::SetCooperativeLevel(const void*, std::uint32_t level) {
    if (!core_ || core_->released) return DSERR_INVALIDCALL;
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    core_->level = level;
    return DS_OK;
}

namespace {

// A secondary buffer's format: PCM, 1 or 2 channels, 16 bits, a rate the buffer can play at,
// and the derived fields consistent with those.
Result CheckBufferFormat(const WaveFormat& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f.nChannels < 1 || f.nChannels > 2 || f.wBitsPerSample != 16) return DSERR_BADFORMAT;
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    // For stereo 16-bit audio at 44100 Hz, nBlockAlign must be 4 and nAvgBytesPerSec must be
    // 176400.
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 ||
        f.nAvgBytesPerSec != f.nBlockAlign * f.nSamplesPerSec)
        return DSERR_BADFORMAT;
    return DS_OK;
}

}  // namespace

Result Device::CreateSoundBuffer(const BufferDescription* d, SoundBuffer* out) {
    if (!core_ || core_->released) return DSERR_INVALIDCALL;
    if (d == nullptr || out == nullptr) return DSERR_INVALIDPARAM;
    if (d->dwSize != BufferDescriptionSize || d->dwReserved != 0) return DSERR_INVALIDPARAM;
    if ((d->dwFlags & DSBCAPS_LOCHARDWARE) && (d->dwFlags & DSBCAPS_LOCSOFTWARE))
        return DSERR_INVALIDPARAM;

    auto buffer = std::make_shared<SoundBuffer::Core>();
    buffer->device = core_;
    buffer->mixer = core_->mixer;
    buffer->flags = d->dwFlags;
    if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer takes no size, format or frequency/pan control. It gets the device's
        // fixed format, and no image or voice.
        if (d->dwBufferBytes != 0 || d->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
        if (d->dwFlags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN)) return DSERR_INVALIDPARAM;
        buffer->primary = true;
        buffer->format.wFormatTag = WAVE_FORMAT_PCM;
        buffer->format.nChannels = DeviceChannels;
        buffer->format.nSamplesPerSec = DeviceRate;
        buffer->format.wBitsPerSample = 16;
        buffer->format.nBlockAlign = 4;
        buffer->format.nAvgBytesPerSec = 4 * DeviceRate;
    } else {
        if (d->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
        const Result r = CheckBufferFormat(*d->lpwfxFormat);
        if (Failed(r)) return r;
        const WaveFormat& f = *d->lpwfxFormat;
        // The size must be whole frames. With a block of 4, 1000 bytes passes and 1002 fails.
        if (d->dwBufferBytes < DSBSIZE_MIN || d->dwBufferBytes > DSBSIZE_MAX ||
            d->dwBufferBytes % f.nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        buffer->format = f;
        buffer->bytes = d->dwBufferBytes;
        buffer->frequency = f.nSamplesPerSec;
        try {
            // The image holds 16-bit samples, so 4096 stereo bytes make 2048 samples and a voice
            // of 1024 frames.
            buffer->image.assign(d->dwBufferBytes / 2, 0);
            buffer->voice = core_->mixer->addVoice(f.nChannels, d->dwBufferBytes / f.nBlockAlign,
                                                   f.nSamplesPerSec);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
    }
    out->core_ = std::move(buffer);
    return DS_OK;
}

std::uint32_t Device::Release() {
    // An empty or already released handle is only dropped, and refs is not touched.
    if (!core_ || core_->released) {
        core_.reset();
        return 0;
    }
    const std::uint32_t left = --core_->refs;
    // Only the last reference stops the device; earlier releases just drop this handle.
    if (left == 0) {
        core_->released = true;
        core_->capture.reset();  // the capture stops steering the mixer
        core_->output.reset();   // the output stops calling the mixer
    }
    core_.reset();
    return left;
}

}  // namespace sound
