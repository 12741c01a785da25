#include <cstring>

#include "platform/sound/ManualOutput.h"
#include "platform/sound/SoundObjects.h"
#include "platform/sys/DebugOutput.h"

namespace sound {

const OutputDriver* const OutputDrivers[3] = {&SdlOutputDriver, &ManualOutputDriver,
                                              &NullOutputDriver};

namespace {

const OutputDriver* gOverride = nullptr;

// The driver that devices open on now: SDL unless the manual output was selected.
const OutputDriver* SelectedDriver() {
    return ManualOutputSelected() ? OutputDrivers[1] : OutputDrivers[0];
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
    if (released || lostReported || !output || !output->lost()) return;
    lostReported = true;
    sys::OutputProblemText("sound: the output device is gone; playing on in silence\n");
    output.reset();
    NullOutputDriver.open(nullptr, mixer, &output);
}

Result EnumerateDevices(EnumerateCallback callback, void* context) {
    if (callback == nullptr) return DSERR_INVALIDPARAM;
    return SelectedDriver()->list(callback, context);
}

Result CreateDevice(const Guid* guid, Device* out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    const OutputDriver* driver = gOverride != nullptr ? gOverride : SelectedDriver();
    gOverride = nullptr;
    auto core = std::make_shared<Device::Core>();
    core->mixer = std::make_shared<Mixer>();
    const Result r = driver->open(guid, core->mixer, &core->output);
    if (Failed(r)) return r;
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
        if (d->dwBufferBytes < DSBSIZE_MIN || d->dwBufferBytes > DSBSIZE_MAX ||
            d->dwBufferBytes % f.nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        buffer->format = f;
        buffer->bytes = d->dwBufferBytes;
        buffer->frequency = f.nSamplesPerSec;
        try {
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
    if (!core_ || core_->released) {
        core_.reset();
        return 0;
    }
    const std::uint32_t left = --core_->refs;
    if (left == 0) {
        core_->released = true;
        core_->output.reset();  // the output stops calling the mixer
    }
    core_.reset();
    return left;
}

}  // namespace sound
